#include "platform/Help.h"

#include "platform/ShellService.h"

namespace {

QUrl &site()
{
    static QUrl base;
    return base;
}

} // namespace

QUrl Help::siteAddress()
{
    return site();
}

void Help::setSiteAddress(const QUrl &base)
{
    QUrl url = base;
    // A base without a final "/" would make resolved() drop its last folder.
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    site() = url;
}

QUrl Help::pageUrl(const QString &page)
{
    return site().resolved(QUrl(page));
}

bool Help::openPage(const QString &page)
{
    return ShellService::instance().openUrl(pageUrl(page));
}
