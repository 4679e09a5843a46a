/*
 * Reads and builds ZIP archives in memory with libzip. Each public call opens its own Archive over
 * a private copy of the bytes, so no state survives between calls. The reading calls open it
 * read-only; replaced and create pass their entries to add and then call close, which makes libzip
 * write the archive into the buffer source and reads the result back from there. An Archive cannot
 * be used for entries after close.
 */
#include "platform/sys/zip_archive.h"
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <zip.h>

namespace sys {

namespace {

// Builds the message as "what: why", so a caller passes the entry's name as what. A null why gets
// a fallback text.
[[noreturn]] void fail(const QString& what, const char* why)
{
    throw std::runtime_error(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(why ? why : "erro desconhecido")).toStdString());
}

// A buffer source libzip may write into; the archive written by zip_close is read back from it.
class Archive {
public:
    Archive(const QByteArray& bytes, int flags)
    {
        zip_error_init(&error_);
        // libzip frees the copy with the source
        void* copy = nullptr;
        if (!bytes.isEmpty()) {
            copy = std::malloc(size_t(bytes.size()));
            if (!copy)
                throw std::bad_alloc();
            std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
        }
        source_ = zip_source_buffer_create(copy, zip_uint64_t(bytes.size()), 1, &error_);
        if (!source_) {
            std::free(copy);
            fail(QStringLiteral("arquivo ZIP"), zip_error_strerror(&error_));
        }
        // zip_open_from_source takes over one reference, which zip_close or zip_discard gives up.
        // This extra one keeps the source alive for close to read the result, and the destructor
        // drops it.
        zip_source_keep(source_);
        zip_ = zip_open_from_source(source_, flags, &error_);
        if (!zip_) {
            zip_source_free(source_);
            fail(QStringLiteral("arquivo ZIP inválido"), zip_error_strerror(&error_));
        }
    }
    ~Archive()
    {
        if (zip_)
            zip_discard(zip_);
        zip_source_free(source_);
        zip_error_fini(&error_);
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    zip_t* get() const { return zip_; }

    // Writes the archive and answers its bytes.
    QByteArray close()
    {
        if (zip_close(zip_) != 0)
            fail(QStringLiteral("gravação do arquivo ZIP"), zip_strerror(zip_));
        // A successful zip_close has freed the handle, so the destructor must not discard it.
        // After a failed one the handle is still valid and the destructor does discard it.
        zip_ = nullptr;
        QByteArray out;
        if (zip_source_open(source_) != 0)
            fail(QStringLiteral("leitura do arquivo ZIP"), zip_error_strerror(zip_source_error(source_)));
        char buffer[65536];
        zip_int64_t n;
        while ((n = zip_source_read(source_, buffer, sizeof buffer)) > 0)
            out.append(buffer, qsizetype(n));
        zip_source_close(source_);
        if (n < 0)
            fail(QStringLiteral("leitura do arquivo ZIP"), zip_error_strerror(zip_source_error(source_)));
        return out;
    }

    void add(const QString& name, const QByteArray& data, bool stored)
    {
        // At least one byte is requested because malloc(0) may return null, which would look like
        // a lack of memory for an empty entry.
        void* copy = std::malloc(size_t(std::max<qsizetype>(1, data.size())));
        if (!copy)
            throw std::bad_alloc();
        std::memcpy(copy, data.constData(), size_t(data.size()));
        zip_source_t* s = zip_source_buffer_create(copy, zip_uint64_t(data.size()), 1, &error_);
        if (!s) {
            std::free(copy);
            fail(name, zip_error_strerror(&error_));
        }
        const QByteArray utf8 = name.toUtf8();
        // On success the archive owns the source; on failure it is still ours to free. With
        // ZIP_FL_OVERWRITE an existing name keeps its position and gets the new data, so a name
        // given twice ends as one entry with the later contents.
        const zip_int64_t index = zip_file_add(zip_, utf8.constData(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(s);
            fail(name, zip_strerror(zip_));
        }
        zip_set_file_compression(zip_, zip_uint64_t(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }

private:
    zip_error_t error_;
    zip_source_t* source_ = nullptr;
    zip_t* zip_ = nullptr;
};

} // namespace

QStringList ZipArchive::names(const QByteArray& archive)
{
    Archive a(archive, ZIP_RDONLY);
    QStringList out;
    const zip_int64_t n = zip_get_num_entries(a.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char* name = zip_get_name(a.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS))
            out << QString::fromUtf8(name);
    return out;
}

bool ZipArchive::contains(const QByteArray& archive, const QString& name)
{
    Archive a(archive, ZIP_RDONLY);
    return zip_name_locate(a.get(), name.toUtf8().constData(), 0) >= 0;
}

QByteArray ZipArchive::read(const QByteArray& archive, const QString& name)
{
    Archive a(archive, ZIP_RDONLY);
    const QByteArray utf8 = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    // A missing entry throws here, so an empty result means that the entry exists and has no
    // bytes.
    if (zip_stat(a.get(), utf8.constData(), 0, &st) != 0)
        fail(name, "não existe no arquivo ZIP");
    zip_file_t* f = zip_fopen(a.get(), utf8.constData(), 0);
    if (!f)
        fail(name, zip_strerror(a.get()));
    QByteArray out;
    char buffer[65536];
    zip_int64_t n;
    while ((n = zip_fread(f, buffer, sizeof buffer)) > 0)
        out.append(buffer, qsizetype(n));
    const bool failed = n < 0;
    // The error text belongs to the open entry, so it is copied before zip_fclose releases it.
    const QString why = failed ? QString::fromUtf8(zip_file_strerror(f)) : QString();
    zip_fclose(f);
    if (failed)
        fail(name, why.toUtf8().constData());
    return out;
}

QByteArray ZipArchive::replaced(const QByteArray& archive, const std::map<QString, QByteArray>& entries)
{
    Archive a(archive, 0);
    // The map is walked in name order, so new entries are appended sorted by name. Each given
    // entry is deflated, even if the one it replaces was stored.
    for (const auto& [name, data] : entries)
        a.add(name, data, false);
    return a.close();
}

QByteArray ZipArchive::create(const std::vector<Entry>& entries)
{
    Archive a(QByteArray(), ZIP_CREATE | ZIP_TRUNCATE);
    for (const Entry& e : entries)
        a.add(e.name, e.data, e.stored);
    return a.close();
}

} // namespace sys
