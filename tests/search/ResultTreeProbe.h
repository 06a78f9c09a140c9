#pragma once

#include "search/ResultTree.h"

#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <initializer_list>

/** Lines of text from literals (the build allows no implicit conversion). */
inline QStringList lines(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *text : texts)
        out << QString::fromUtf8(text);
    return out;
}

inline void dumpInto(const TTVEngine &tree, const QModelIndex &parent, int depth, QStringList &out)
{
    for (int row = 0; row < tree.rowCount(parent); ++row) {
        const QModelIndex at = tree.index(row, 0, parent);
        out << QString(depth * 2, QLatin1Char(' ')) + at.data().toString()
                + QStringLiteral(" [%1]").arg(tree.ImageIndex(at));
        dumpInto(tree, at, depth + 1, out);
    }
}

/** The result tree as lines "indent caption [image]", two spaces a level. */
inline QStringList dump(const TTVEngine &tree)
{
    QStringList out;
    dumpInto(tree, {}, 0, out);
    return out;
}

/** The node whose captions from below the root are path ("Notes/Alpha"); the root for "". */
inline QModelIndex nodeAt(const TTVEngine &tree, const QString &path)
{
    QModelIndex at = tree.index(0, 0);
    for (const QString &step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QModelIndex found;
        for (int row = 0; row < tree.rowCount(at) && !found.isValid(); ++row) {
            if (tree.index(row, 0, at).data().toString() == step)
                found = tree.index(row, 0, at);
        }
        at = found;
    }
    return at;
}
