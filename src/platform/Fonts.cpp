#include "platform/Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace Fonts {

namespace {

struct Substitute
{
    const char *windowsFace;
    const char *installedFace;
};

// Liberation Sans, Serif and Mono share the widths of Arial, Times New Roman and Courier New;
// the old sans serif faces of the dialogs are closest to Arial.
constexpr Substitute Substitutes[] = {
    { "MS Sans Serif", "Liberation Sans" },
    { "Microsoft Sans Serif", "Liberation Sans" },
    { "MS Shell Dlg", "Liberation Sans" },
    { "MS Shell Dlg 2", "Liberation Sans" },
    { "Tahoma", "Liberation Sans" },
    { "Arial", "Liberation Sans" },
    { "Helvetica", "Liberation Sans" },
    { "Arial Narrow", "Liberation Sans Narrow" },
    { "Times New Roman", "Liberation Serif" },
    { "MS Serif", "Liberation Serif" },
    { "Times", "Liberation Serif" },
    { "Courier New", "Liberation Mono" },
    { "Courier", "Liberation Mono" },
};

const char *const WindowFace = "MS Sans Serif";

bool installed(const QString &face)
{
    return QFontDatabase::families().contains(face, Qt::CaseInsensitive);
}

} // namespace

void InstallSubstitutes()
{
    // The static initialiser runs the lambda on the first call only, so fonts added later are not
    // considered.
    static const bool done = [] {
        for (const Substitute &s : Substitutes) {
            const QString face = QString::fromLatin1(s.windowsFace);
            const QString substitute = QString::fromLatin1(s.installedFace);
            // A face that is really installed is never replaced.
            if (!installed(face) && installed(substitute))
                QFont::insertSubstitution(face, substitute);
        }
        return true;
    }();
    Q_UNUSED(done);
}

QString UsedFamily(const QString &face)
{
    InstallSubstitutes();
    // QFontInfo describes the matched font, whereas QFont::family() would just repeat the request.
    return QFontInfo(QFont(face)).family();
}

bool Available(const QString &face)
{
    InstallSubstitutes();
    if (face.trimmed().isEmpty())
        return false;
    if (installed(face))
        return true;
    for (const QString &substitute : QFont::substitutes(face)) {
        if (installed(substitute))
            return true;
    }
    return false;
}

QString NoteFace(const QString &stored)
{
    // An empty stored name is not available, so it takes the window face.
    return UsedFamily(Available(stored) ? stored : QString::fromLatin1(WindowFace));
}

} // namespace Fonts
