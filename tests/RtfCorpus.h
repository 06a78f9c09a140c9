#pragma once

// The RTF corpus the tests read: real files of word processors and converters, kept in the tree.

#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <string>

inline const QString kCorpus = QStringLiteral(BRIX_FIXTURES "/rtf-corpus");

/** A file's bytes, or empty when it cannot be read. */
inline std::string readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

/** Every .rtf file of the corpus, sorted. */
inline QStringList corpusFiles()
{
    QStringList files;
    QDirIterator it(
        kCorpus, { QStringLiteral("*.rtf") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}
