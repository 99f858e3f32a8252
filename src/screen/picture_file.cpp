/*
 * Writes a picture to a file after first making an opaque copy of it, so every writer sees three
 * bytes per pixel. PNG, JPEG, BMP and TIFF go straight to gdk_pixbuf_save. GIF goes through the
 * colour reduction to a palette and then giflib's encoder, one row at a time. Both paths report
 * failure as a number and a text in SaveError.
 */
#include "screen/picture_file.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <memory>
#include <vector>

#include "screen/logic/palette.h"

namespace zv::screen {
namespace {

// The picture without an alpha channel (24 bits per pixel in every format).
GdkPixbuf* Opaque(GdkPixbuf* picture) {
    if (!gdk_pixbuf_get_has_alpha(picture)) {
        // Takes a new reference so the caller can release the result the same way whether or not a
        // copy was made.
        return GDK_PIXBUF(g_object_ref(picture));
    }
    const int w = gdk_pixbuf_get_width(picture);
    const int h = gdk_pixbuf_get_height(picture);
    GdkPixbuf* opaque = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
    const int inStride = gdk_pixbuf_get_rowstride(picture);
    const int outStride = gdk_pixbuf_get_rowstride(opaque);
    const guchar* in = gdk_pixbuf_read_pixels(picture);
    guchar* out = gdk_pixbuf_get_pixels(opaque);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                // Copies red, green and blue and skips the fourth byte. Rows are addressed through
                // each buffer's own rowstride, which may include padding.
                out[y * outStride + x * 3 + c] = in[y * inStride + x * 4 + c];
            }
        }
    }
    return opaque;
}

bool Failed(GError* gerror, SaveError& error) {
    // Copies the code and message out before freeing the GError, and returns false so callers can
    // return its result directly.
    error.number = gerror->code;
    error.description = gerror->message;
    g_error_free(gerror);
    return false;
}

bool SaveGif(GdkPixbuf* picture, const std::string& path, SaveError& error) {
    const int w = gdk_pixbuf_get_width(picture);
    const int h = gdk_pixbuf_get_height(picture);
    const int stride = gdk_pixbuf_get_rowstride(picture);
    const guchar* pixels = gdk_pixbuf_read_pixels(picture);
    std::vector<Rgb> colours;
    colours.reserve(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Three bytes per pixel holds because SavePicture passes only the Opaque copy.
            const guchar* p = pixels + y * stride + x * 3;
            colours.push_back(Rgb{p[0], p[1], p[2]});
        }
    }
    IndexedPicture indexed = ReduceColours(colours);
    // giflib wants a power of two entries.
    int size = 2;
    while (size < static_cast<int>(indexed.palette.size())) {
        size *= 2;
    }
    std::vector<GifColorType> map(size, GifColorType{0, 0, 0});
    for (size_t i = 0; i < indexed.palette.size(); ++i) {
        map[i] = GifColorType{indexed.palette[i].r, indexed.palette[i].g, indexed.palette[i].b};
    }
    int code = 0;
    // Created like the other formats' files (0666 less the umask).
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        error.number = errno;
        error.description = std::strerror(errno);
        return false;
    }
    GifFileType* gif = EGifOpenFileHandle(fd, &code);
    auto fail = [&](int c) {
        error.number = c;
        error.description = GifErrorString(c) ? GifErrorString(c) : "GIF error";
        return false;
    };
    if (!gif) {
        ::close(fd);
        return fail(code);
    }
    ColorMapObject* colourMap = GifMakeMapObject(size, map.data());
    bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, colourMap) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < h; ++y) {
        // Row y starts at index y*w, matching the row-by-row order the colours were gathered in.
        ok = EGifPutLine(gif, indexed.indices.data() + static_cast<size_t>(y) * w, w) == GIF_OK;
    }
    // Read before EGifCloseFile, which releases the handle along with its error field.
    const int lastError = gif->Error;
    GifFreeMapObject(colourMap);
    if (EGifCloseFile(gif, &code) != GIF_OK) {
        return fail(code);
    }
    // A write error is reported only after the file is closed, and a close failure takes
    // precedence over it.
    return ok ? true : fail(lastError);
}

}  // namespace

bool SavePicture(GdkPixbuf* source, const std::string& path, PictureFormat format,
                 SaveError& error) {
    std::unique_ptr<GdkPixbuf, decltype(&g_object_unref)> picture(Opaque(source), g_object_unref);
    GError* gerror = nullptr;
    bool saved = true;
    switch (format) {
        case PictureFormat::None:
            // Returns before any writing, though the opaque copy has already been made.
            return true;
        case PictureFormat::Png:
            saved = gdk_pixbuf_save(picture.get(), path.c_str(), "png", &gerror, nullptr);
            break;
        case PictureFormat::Jpeg: {
            const std::string quality = std::to_string(kJpegQuality);
            saved = gdk_pixbuf_save(picture.get(), path.c_str(), "jpeg", &gerror, "quality",
                                    quality.c_str(), nullptr);
            break;
        }
        case PictureFormat::Bmp:
            saved = gdk_pixbuf_save(picture.get(), path.c_str(), "bmp", &gerror, nullptr);
            break;
        case PictureFormat::Tiff:
            // Compression 1: none.
            saved = gdk_pixbuf_save(picture.get(), path.c_str(), "tiff", &gerror, "compression",
                                    "1", nullptr);
            break;
        case PictureFormat::Gif:
            return SaveGif(picture.get(), path, error);
    }
    // gerror is set only when gdk_pixbuf_save returned false, so Failed reads it only then.
    return saved ? true : Failed(gerror, error);
}

std::string SaveErrorText(const SaveError& error) {
    // Joins a fixed heading, the number and the description with CRLF line breaks.
    return "在保存图片的过程中发生错误:\r\n\r\n错误号: " + std::to_string(error.number) +
           "\r\n错误描述: " + error.description;
}

}  // namespace zv::screen
