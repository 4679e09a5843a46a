// The published reference material (manual, schemas, samples) read in place: shared/reference beside the
// checkout, or the folder named by CTE_REFERENCE_DIR.
#pragma once
#include <QDir>
#include <QString>

namespace tests {

inline QString referenceDir()
{
    const QString fromEnv = qEnvironmentVariable("CTE_REFERENCE_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    for (const char* up : {"/../shared/reference", "/../../shared/reference"}) {
        const QString dir = QDir::cleanPath(QStringLiteral(CTE_SOURCE_DIR) + QString::fromLatin1(up));
        if (QDir(dir).exists())
            return dir;
    }
    return QDir::cleanPath(QStringLiteral(CTE_SOURCE_DIR "/../shared/reference"));
}

inline QString cteSchemaDir() { return referenceDir() + QStringLiteral("/cte/schemas-4.00"); }
inline QString nfeSchemaDir() { return referenceDir() + QStringLiteral("/nfe/schemas-4.00"); }
inline QString mdfeSchemaDir() { return referenceDir() + QStringLiteral("/mdfe/schemas-3.00"); }

} // namespace tests
