#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

/**
 * Writes a Hunspell dictionary name.aff / name.dic into folder: aff is the affix file's text
 * (with its SET line), words the word list in that encoding, one a line.
 */
inline bool writeTestDictionary(
    const QString &folder, const QString &name, const QByteArray &aff, const QByteArray &words)
{
    QDir().mkpath(folder);
    QFile affFile(folder + QLatin1Char('/') + name + QStringLiteral(".aff"));
    QFile dicFile(folder + QLatin1Char('/') + name + QStringLiteral(".dic"));
    if (!affFile.open(QIODevice::WriteOnly) || !dicFile.open(QIODevice::WriteOnly))
        return false;
    affFile.write(aff);
    dicFile.write(QByteArray::number(words.count('\n')) + '\n' + words);
    return true;
}
