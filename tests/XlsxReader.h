#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

/**
 * Reads back the cells of an .xlsx workbook without the library that wrote it: unzip takes the
 * parts out of the archive and the XML is read here. Cells are keyed by reference ("B4").
 */
class XlsxReader
{
public:
    explicit XlsxReader(const QString &path)
        : m_path(path)
    { }

    /** A part of the archive; empty (and error() set) when unzip cannot give it. */
    QByteArray part(const QString &name)
    {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), { QStringLiteral("-p"), m_path, name });
        if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0) {
            m_error = QStringLiteral("unzip %1 %2: %3")
                          .arg(m_path, name, QString::fromLocal8Bit(unzip.readAllStandardError()));
            return {};
        }
        return unzip.readAllStandardOutput();
    }

    /** The names of the workbook's worksheets, in order. */
    QStringList sheetNames()
    {
        QStringList names;
        QXmlStreamReader xml(part(QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet"))
                names << xml.attributes().value(QLatin1String("name")).toString();
        }
        return names;
    }

    /** Every cell with a value in the first worksheet: reference to text. */
    QMap<QString, QString> cells()
    {
        const QStringList shared = sharedStrings();
        QMap<QString, QString> result;
        QXmlStreamReader xml(part(QStringLiteral("xl/worksheets/sheet1.xml")));
        QString ref;
        QString type;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("c")) {
                ref = xml.attributes().value(QLatin1String("r")).toString();
                type = xml.attributes().value(QLatin1String("t")).toString();
            } else if (xml.name() == QLatin1String("v")) {
                const QString value = xml.readElementText();
                result[ref] = type == QLatin1String("s") ? shared.value(value.toInt()) : value;
            } else if (xml.name() == QLatin1String("is")) {
                result[ref] = readText(xml, QLatin1String("is"));
            }
        }
        if (xml.hasError())
            m_error = xml.errorString();
        return result;
    }

    QString error() const { return m_error; }

private:
    QStringList sharedStrings()
    {
        QStringList strings;
        const QByteArray data = part(QStringLiteral("xl/sharedStrings.xml"));
        if (data.isEmpty()) {
            m_error.clear(); // a workbook of inline strings has none
            return strings;
        }
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                strings << readText(xml, QLatin1String("si"));
        }
        if (xml.hasError())
            m_error = xml.errorString();
        return strings;
    }

    /** The text of the <t> elements up to the end of the element named end, unescaped. */
    static QString readText(QXmlStreamReader &xml, QLatin1String end)
    {
        QString text;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("t"))
                text += xml.readElementText();
            else if (xml.isEndElement() && xml.name() == end)
                break;
        }
        // Characters XML cannot hold are written as _xHHHH_.
        static const QRegularExpression escaped(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
        QString decoded;
        qsizetype from = 0;
        for (auto match = escaped.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            decoded += text.mid(from, m.capturedStart() - from);
            decoded += QChar(m.captured(1).toUShort(nullptr, 16));
            from = m.capturedEnd();
        }
        return decoded + text.mid(from);
    }

    QString m_path;
    QString m_error;
};
