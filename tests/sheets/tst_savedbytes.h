#pragma once

// What a save writes, for comparing the project before a step, after it, and after its undo.

#include "model/Container.h"
#include "model/SaveLoad.h"

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <string_view>

/** Saves the project into a folder of its own and returns the six files' bytes, each named. */
inline QByteArray SavedBytes(TContainer &project)
{
    static QTemporaryDir dir;
    const std::string path
        = QFile::encodeName(dir.filePath(QStringLiteral("Bytes.brx"))).toStdString();
    project.Save(path);
    QByteArray all;
    for (std::string_view suffix :
        { SaveLoad::SheetsSuffix, SaveLoad::NotesSuffix, SaveLoad::RelationsSuffix,
            SaveLoad::PositionsSuffix, SaveLoad::AttachmentsSuffix, SaveLoad::LinksSuffix }) {
        QFile file(QFile::decodeName(SaveLoad::DataFilePath(path, suffix).c_str()));
        all += QByteArray(suffix.data(), qsizetype(suffix.size())) + '\n';
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}
