#pragma once

#include <QString>
#include <QUrl>

/**
 * Where the help pages live. The address is a setting of the build (the bundled pages by
 * default); the program sets it once at start-up and windows open pages by their relative path,
 * such as "html/autosaveandautobackup.htm".
 */
namespace Help {

QUrl siteAddress();
void setSiteAddress(const QUrl &base);
/** The page's address under the site address. */
QUrl pageUrl(const QString &page);
/** Opens the page with the shell's handler for web addresses; false when that failed. */
bool openPage(const QString &page);

} // namespace Help
