#pragma once

#include "drawing/PlatformCanvas.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

/** A decoded picture or logo, drawable by the Qt canvas. */
class QtImage : public TPlatformImage
{
public:
    explicit QtImage(QImage image)
        : m_image(std::move(image))
    { }
    int32_t Width() const override { return m_image.width(); }
    int32_t Height() const override { return m_image.height(); }
    const QImage &image() const { return m_image; }

private:
    QImage m_image;
};

/**
 * Pictures and logos decoded through QImageReader (bmp, png, jpeg, gif, ico and whatever else the
 * Qt image plugins read), kept by path and the file's modification time and size, so that a
 * repaint does not decode them again while a changed file is read afresh. The least recently used
 * images go first once the cache holds more than its byte limit. Loading is safe from several
 * threads at once.
 */
class ImageCache
{
public:
    explicit ImageCache(qint64 byteLimit = 256LL * 1024 * 1024);

    /** The cache the canvases use unless given another one. */
    static ImageCache &shared();

    /**
     * The image of the file, or nullptr when the path is empty, the file is missing or cannot be
     * decoded. The path holds Windows-1252 bytes; Windows separators are accepted.
     */
    std::shared_ptr<const QtImage> load(const std::string &path);

    void clear();
    /** Files decoded so far; a repaint of unchanged files adds nothing. */
    int decodeCount() const { return m_decodes; }
    qint64 byteCount() const { return m_bytes; }

private:
    struct Entry
    {
        QDateTime modified;
        qint64 size = 0;
        std::shared_ptr<const QtImage> image; // nullptr: the file did not decode
        std::list<std::string>::iterator lru;
    };

    void evict();
    static qint64 bytesOf(const Entry &entry);

    std::mutex m_mutex; // guards everything below
    qint64 m_limit;
    qint64 m_bytes = 0;
    int m_decodes = 0;
    std::unordered_map<std::string, Entry> m_entries;
    std::list<std::string> m_lru; // most recent first
};
