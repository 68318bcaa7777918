/*
 * Builds, reads and stores the anti-brute-force string. Make draws characters from two fixed pools
 * that are built once, on first use. Read puts a blank before the configured value, or before the
 * template's value when the key is missing. Save writes the key line back through the
 * configuration file.
 */
#include "app/antibruteforcestring.h"

#include "app/configfile.h"
#include "app/configtemplate.h"
#include "crypto/randomsource.h"
#include "foundation/cp1252codec.h"

QString AntiBruteForceString::TemplateValue()
{
    const QString line = ConfigTemplate::Line(AntiBruteForceString::kLine);
    // Everything after the first '=' is kept. With no '=' in the line, indexOf gives -1, so the
    // whole line is kept, trimmed.
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

const QStringList& AntiBruteForceString::List_brut()
{
    static const QStringList pool = [] {
        // The pool starts with an empty entry. A draw that picks it adds nothing, so the first
        // part of the string can be shorter than 21 characters.
        QStringList p{QString()};
        for (int code = 33; code <= 254; ++code)
            if (code <= 126 || code >= 161)
                p << Cp1252Codec::Decode(QByteArray(1, static_cast<char>(code)));
        return p;
    }();
    return pool;
}

const QStringList& AntiBruteForceString::List_num()
{
    static const QStringList pool = [] {
        QStringList p;
        for (int d = 0; d <= 9; ++d)
            p << QString::number(d);
        for (int d = 1; d <= 9; ++d)
            p << QString::number(-d);
        return p;
    }();
    return pool;
}

QString AntiBruteForceString::Make(RandomSource& random)
{
    QString s = QStringLiteral(" ");
    for (int i = 0; i < 21; ++i)
        s += List_brut().at(static_cast<qsizetype>(random.Below(static_cast<std::uint32_t>(List_brut().size()))));
    // Each negative entry adds two characters, so the numeric part is 21 to 42 characters long.
    for (int i = 0; i < 21; ++i)
        s += List_num().at(static_cast<qsizetype>(random.Below(static_cast<std::uint32_t>(List_num().size()))));
    return s;
}

QString AntiBruteForceString::Read(const ConfigFile& config)
{
    return QStringLiteral(" ") + config.ReadString(QString::fromLatin1(kKey), TemplateValue());
}

bool AntiBruteForceString::Save(ConfigFile& config, const QString& labString, QString* error)
{
    return config.PutIniLine(kLine, QString::fromLatin1(kKey) + QStringLiteral(" = ") + labString, error);
}
