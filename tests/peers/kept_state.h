#pragma once
// What a stand-in keeps across its restarts: its documents and the numbers it gave, written to a file after
// each request that may change them and read back when it starts on the same file. Each kept struct names its
// members once, for both ways, in a `keep(archive, value)` of its own.
#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QMap>
#include <QSaveFile>
#include <QString>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace peers {

class KeptWriter;
class KeptReader;

template <class T>
concept KeptStruct = requires(KeptWriter& a, T& v) { keep(a, v); };

class KeptWriter {
public:
    explicit KeptWriter(QDataStream& s)
        : s_(s)
    {
    }
    template <class T>
    KeptWriter& operator&(T& v)
    {
        put(v);
        return *this;
    }

private:
    template <class T>
    void put(const T& v)
    {
        if constexpr (KeptStruct<T>)
            keep(*this, const_cast<T&>(v));
        else
            s_ << v;
    }
    template <class A, class B>
    void put(const std::pair<A, B>& p)
    {
        put(p.first);
        put(p.second);
    }
    template <class T>
    void put(const std::vector<T>& v)
    {
        s_ << quint32(v.size());
        for (const T& e : v)
            put(e);
    }
    template <class T>
    void put(const QList<T>& v)
    {
        s_ << quint32(v.size());
        for (const T& e : v)
            put(e);
    }
    template <class K, class V>
    void put(const std::map<K, V>& m)
    {
        s_ << quint32(m.size());
        for (const auto& [k, v] : m) {
            put(k);
            put(v);
        }
    }
    template <class K, class V>
    void put(const QMap<K, V>& m)
    {
        s_ << quint32(m.size());
        for (auto it = m.cbegin(); it != m.cend(); ++it) {
            put(it.key());
            put(it.value());
        }
    }
    template <class T>
    void put(const std::optional<T>& v)
    {
        s_ << bool(v);
        if (v)
            put(*v);
    }
    QDataStream& s_;
};

class KeptReader {
public:
    explicit KeptReader(QDataStream& s)
        : s_(s)
    {
    }
    template <class T>
    KeptReader& operator&(T& v)
    {
        get(v);
        return *this;
    }

private:
    template <class T>
    void get(T& v)
    {
        if constexpr (requires(KeptReader& a) { keep(a, v); })
            keep(*this, v);
        else
            s_ >> v;
    }
    template <class A, class B>
    void get(std::pair<A, B>& p)
    {
        get(p.first);
        get(p.second);
    }
    quint32 count()
    {
        quint32 n = 0;
        s_ >> n;
        if (s_.status() != QDataStream::Ok)
            throw std::runtime_error("kept state cut short");
        return n;
    }
    template <class T>
    void get(std::vector<T>& v)
    {
        v.clear();
        for (quint32 i = count(); i > 0; --i)
            get(v.emplace_back());
    }
    template <class T>
    void get(QList<T>& v)
    {
        v.clear();
        for (quint32 i = count(); i > 0; --i)
            get(v.emplace_back());
    }
    template <class K, class V>
    void get(std::map<K, V>& m)
    {
        m.clear();
        for (quint32 i = count(); i > 0; --i) {
            K k;
            get(k);
            get(m[k]);
        }
    }
    template <class K, class V>
    void get(QMap<K, V>& m)
    {
        m.clear();
        for (quint32 i = count(); i > 0; --i) {
            K k;
            get(k);
            get(m[k]);
        }
    }
    template <class T>
    void get(std::optional<T>& v)
    {
        bool has = false;
        s_ >> has;
        v.reset();
        if (has)
            get(v.emplace());
    }
    QDataStream& s_;
};

// The file of a stand-in's kept state; empty: it keeps nothing.
class KeptState {
public:
    // Names the file and the stand-in's tag (a file of another stand-in or layout is refused).
    void keepIn(const QString& file, const QByteArray& tag)
    {
        file_ = file;
        tag_ = tag;
    }
    bool kept() const { return !file_.isEmpty(); }
    // Reads the state back into `load` (a function of a KeptReader&); false when there is no file yet.
    template <class F>
    bool read(F load) const
    {
        QFile f(file_);
        if (!f.exists())
            return false;
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(("cannot read " + file_).toStdString());
        QDataStream s(&f);
        s.setVersion(QDataStream::Qt_6_0);
        QByteArray tag;
        s >> tag;
        if (tag != tag_)
            throw std::runtime_error(("not this stand-in's kept state: " + file_).toStdString());
        KeptReader r(s);
        load(r);
        if (s.status() != QDataStream::Ok)
            throw std::runtime_error(("kept state cut short: " + file_).toStdString());
        return true;
    }
    // Writes the state from `store` (a function of a KeptWriter&) in whole, replacing the file at once.
    template <class F>
    void write(F store) const
    {
        if (file_.isEmpty())
            return;
        QSaveFile f(file_);
        if (!f.open(QIODevice::WriteOnly))
            throw std::runtime_error(("cannot write " + file_).toStdString());
        QDataStream s(&f);
        s.setVersion(QDataStream::Qt_6_0);
        s << tag_;
        KeptWriter w(s);
        store(w);
        if (!f.commit())
            throw std::runtime_error(("cannot write " + file_).toStdString());
    }

private:
    QString file_;
    QByteArray tag_;
};

} // namespace peers
