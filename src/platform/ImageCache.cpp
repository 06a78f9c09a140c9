/*
 * Turns a path into a decoded image, going to the disk for the file's time and size on every call
 * and decoding only when they differ from the kept entry. A map finds entries by path while a list
 * orders them by last use, each entry holding its place in that list. The two and the byte total
 * must change together, under the one mutex.
 */
#include "platform/ImageCache.h"

#include "platform/CodePage.h"

#include <QFileInfo>
#include <QImageReader>

ImageCache::ImageCache(qint64 byteLimit)
    : m_limit(byteLimit)
{ }

ImageCache &ImageCache::shared()
{
    static ImageCache cache;
    return cache;
}

qint64 ImageCache::bytesOf(const Entry &entry)
{
    // Counts decoded pixels, not file size: a 100 by 50 picture in 32 bits is 20000 bytes; a
    // failed decode counts 0.
    return entry.image ? entry.image->image().sizeInBytes() : 0;
}

std::shared_ptr<const QtImage> ImageCache::load(const std::string &path)
{
    if (path.empty())
        return nullptr;
    // Parts of a sheet are painted on several threads at once; a file is decoded by one of them.
    const std::lock_guard lock(m_mutex);
    QString file = CodePage::toQString(path);
    QFileInfo info(file);
    if (!info.isFile() && file.contains(QLatin1Char('\\'))) {
        // Projects made on Windows name their pictures with backslashes.
        file.replace(QLatin1Char('\\'), QLatin1Char('/'));
        info.setFile(file);
    }
    if (!info.isFile())
        return nullptr;
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();

    auto found = m_entries.find(path);
    if (found != m_entries.end()) {
        Entry &entry = found->second;
        if (entry.modified == modified && entry.size == size) {
            // Splicing moves the node without invalidating entry.lru.
            m_lru.splice(m_lru.begin(), m_lru, entry.lru);
            return entry.image;
        }
        // The entry lives in the map, so its bytes and list place are released before it is
        // erased.
        m_bytes -= bytesOf(entry);
        m_lru.erase(entry.lru);
        m_entries.erase(found);
    }

    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    ++m_decodes;
    Entry entry;
    entry.modified = modified;
    entry.size = size;
    // A failed decode is kept too, as a null image, so the file is not tried again until it
    // changes.
    if (!image.isNull())
        entry.image
            = std::make_shared<QtImage>(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    m_lru.push_front(path);
    entry.lru = m_lru.begin();
    m_bytes += bytesOf(entry);
    // Taken before the entry is moved into the map.
    auto image_ = entry.image;
    m_entries.emplace(path, std::move(entry));
    evict();
    return image_;
}

void ImageCache::evict()
{
    // Keep the image just loaded even when it alone is over the limit.
    while (m_bytes > m_limit && m_lru.size() > 1) {
        // With a limit of 100, loading 70 bytes after 60 makes 130, so the 60 go.
        auto it = m_entries.find(m_lru.back());
        m_bytes -= bytesOf(it->second);
        m_entries.erase(it);
        m_lru.pop_back();
    }
}

void ImageCache::clear()
{
    // Images already handed out stay alive through their shared pointers.
    const std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_lru.clear();
    m_bytes = 0;
}
