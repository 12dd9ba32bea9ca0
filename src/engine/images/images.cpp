#include "images.h"

#include <dlfcn.h>
#include <gmodule.h>
#include <vips/vips8>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "core/errors.h"
#include "core/file_bytes.h"

namespace velumo::engine::images {

namespace {

// libvips' warnings (a damaged PNG's "IHDR: CRC error") would reach standard error before the
// user's line; the last few are kept instead, for the detail of a failure that follows.
class Warnings {
public:
    static Warnings& kept() {
        static Warnings warnings;
        return warnings;
    }
    void add(const char* message) {
        std::lock_guard lock(mutex_);
        if (lines_.size() == 8)
            lines_.pop_front();
        lines_.emplace_back(message ? message : "");
    }
    std::string take() {
        std::lock_guard lock(mutex_);
        std::string joined;
        for (const std::string& line : lines_)
            joined += (joined.empty() ? "" : "; ") + line;
        lines_.clear();
        return joined;
    }

private:
    std::mutex mutex_;
    std::deque<std::string> lines_;
};

void keep_warning(const gchar*, GLogLevelFlags, const gchar* message, gpointer) {
    try {
        Warnings::kept().add(message);
    } catch (...) {
        // Called by C code: nothing may escape, and losing a warning is harmless.
    }
}

// libvips keeps its messages in one buffer that only grows; take them and start afresh. `name`
// names the image file, if any, in the user's line; libvips' own words are the detail.
Failure library_failure(const std::string& name = {}) {
    std::string message = vips_error_buffer();
    vips_error_clear();
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    if (const std::string warnings = Warnings::kept().take(); !warnings.empty())
        message += (message.empty() ? "" : "; ") + warnings;
    return Failure(name.empty() ? "Resim okunamadı." : "Resim okunamadı: " + name, message);
}

bool starts_with_bmp_signature(const std::string& path) {
    char head[2] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::size_t read = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return read == 2 && head[0] == 'B' && head[1] == 'M';
}

bool starts_with_bmp_signature(const std::vector<unsigned char>& data) {
    return data.size() >= 2 && data[0] == 'B' && data[1] == 'M';
}

// The loader libvips picks by content decides the format. libvips reads BMP only through
// ImageMagick, which would also take PostScript, SVG and more, so it is used for BMP alone.
// `what` names the file in the message for other kinds of file (empty: content in memory).
template <class Source>
Format format_of(const char* loader, const Source& source, const std::string& what) {
    if (!loader)
        throw library_failure(what);
    std::string_view name(loader);
    if (name.starts_with("VipsForeignLoadJpeg"))
        return Format::jpeg;
    if (name.starts_with("VipsForeignLoadPng"))
        return Format::png;
    if (name.starts_with("VipsForeignLoadWebp"))
        return Format::webp;
    if (name.starts_with("VipsForeignLoadTiff"))
        return Format::tiff;
    if (name.starts_with("VipsForeignLoadNsgif") || name.starts_with("VipsForeignLoadGif"))
        return Format::gif;
    if (name.starts_with("VipsForeignLoadMagick") && starts_with_bmp_signature(source))
        return Format::bmp;
    throw Failure(what.empty() ? std::string("Desteklenmeyen resim biçimi.") : "Desteklenmeyen resim biçimi: " + what);
}

// The picture as it was taken: a camera's orientation tag (2-8) applied, and false with it.
std::pair<vips::VImage, bool> upright(const vips::VImage& image) {
    if (!image.get_typeof(VIPS_META_ORIENTATION))
        return {image, true};
    const int orientation = image.get_int(VIPS_META_ORIENTATION);
    if (orientation < 2 || orientation > 8)
        return {image, true};
    return {image.autorot(), false};
}

// libvips loads every module of its folder at start: poppler's, HEIF's, JPEG XL's and
// OpenSlide's loaders bring their libraries for kinds of file the program never reads. Pointed
// elsewhere (VIPSHOME), it loads none, and ImageMagick's module, which reads BMP, is loaded alone.
void start_without_optional_loaders() {
    Dl_info library{};
    ::dladdr(reinterpret_cast<void*>(&vips_init), &library);
    const std::filesystem::path modules =
        std::filesystem::path(library.dli_fname ? library.dli_fname : "").parent_path() /
        ("vips-modules-" + std::to_string(VIPS_MAJOR_VERSION) + "." + std::to_string(VIPS_MINOR_VERSION));
    const char* home = g_getenv("VIPSHOME");
    const std::string kept = home ? home : "";
    g_setenv("VIPSHOME", "/nonexistent", TRUE);
    const bool failed = vips_init("velumo") != 0;
    if (home)
        g_setenv("VIPSHOME", kept.c_str(), TRUE);
    else
        g_unsetenv("VIPSHOME");
    if (failed)
        throw std::runtime_error(vips_error_buffer());
    // Without it BMP files are refused as of an unknown kind, which is what the program then says.
    if (GModule* magick = g_module_open((modules / "vips-magick.so").c_str(), G_MODULE_BIND_LAZY))
        g_module_make_resident(magick);
    g_log_set_handler("VIPS",
                      static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE |
                                                  G_LOG_LEVEL_INFO),
                      keep_warning, nullptr);
    // libvips 8.14 caches loads by file name and would hand back the old pixels of a file that
    // was changed since; the program reads each file once per command anyway.
    vips_cache_set_max(0);
    std::atexit(vips_shutdown);
}

}  // namespace

void start_library() {
    static std::once_flag started;
    std::call_once(started, start_without_optional_loaders);
}

struct Picture::Impl {
    vips::VImage image;
    Format format;
    // What a picture made in memory reads its pixels from, lazily: an image file's content, or samples.
    std::shared_ptr<const std::vector<unsigned char>> source;
    bool stored_upright = true;
};

Picture::Picture(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Picture::Picture(Picture&&) noexcept = default;
Picture& Picture::operator=(Picture&&) noexcept = default;
Picture::~Picture() = default;

Picture Picture::open_file(const std::string& path) {
    start_library();
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored))
        throw Failure("Resim dosyası bulunamadı: " + path);
    require_regular_file(path);
    Warnings::kept().take();  // an earlier picture's
    Format format = format_of(vips_foreign_find_load(path.c_str()), path, path);
    try {
        vips::VImage image = vips::VImage::new_from_file(path.c_str());
        check_pixel_count(image.width(), image.height(), path);
        auto [shown, as_stored] = upright(image);
        return Picture(std::make_unique<Impl>(Impl{shown, format, nullptr, as_stored}));
    } catch (const vips::VError&) {
        throw library_failure(path);
    }
}

Picture Picture::open_bytes(std::vector<unsigned char> data) {
    start_library();
    auto source = std::make_shared<const std::vector<unsigned char>>(std::move(data));
    Warnings::kept().take();
    Format format = format_of(vips_foreign_find_load_buffer(source->data(), source->size()), *source, "");
    try {
        vips::VImage image = vips::VImage::new_from_buffer(source->data(), source->size(), "");
        check_pixel_count(image.width(), image.height(), "");
        auto [shown, as_stored] = upright(image);
        return Picture(std::make_unique<Impl>(Impl{shown, format, source, as_stored}));
    } catch (const vips::VError&) {
        throw library_failure();
    }
}

Picture Picture::from_samples(const unsigned char* samples, int width, int height, int bands, std::size_t stride) {
    start_library();
    const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(bands);
    auto pixels = std::make_shared<std::vector<unsigned char>>(row * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::copy_n(samples + static_cast<std::size_t>(y) * stride, row,
                    pixels->data() + static_cast<std::size_t>(y) * row);
    try {
        vips::VImage image =
            vips::VImage::new_from_memory(pixels->data(), pixels->size(), width, height, bands, VIPS_FORMAT_UCHAR);
        return Picture(std::make_unique<Impl>(Impl{image, Format::raw, std::move(pixels)}));
    } catch (const vips::VError&) {
        throw library_failure();
    }
}

int Picture::width() const { return impl_->image.width(); }
int Picture::height() const { return impl_->image.height(); }
int Picture::bands() const { return impl_->image.bands(); }
bool Picture::has_alpha() const { return impl_->image.has_alpha(); }
Format Picture::format() const { return impl_->format; }
bool Picture::stored_upright() const { return impl_->stored_upright; }

Picture Picture::to_8bit() const {
    try {
        const vips::VImage& in = impl_->image;
        VipsInterpretation kind = in.guess_interpretation();
        bool gray = kind == VIPS_INTERPRETATION_B_W || kind == VIPS_INTERPRETATION_GREY16;
        vips::VImage out = in.colourspace(gray ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB);
        if (out.format() != VIPS_FORMAT_UCHAR)
            out = out.cast(VIPS_FORMAT_UCHAR);
        int colour_bands = gray ? 1 : 3;
        vips::VImage colour = out.extract_band(0, vips::VImage::option()->set("n", colour_bands));
        if (in.has_alpha() && out.bands() > colour_bands)
            colour = colour.bandjoin(out.extract_band(out.bands() - 1));
        return Picture(std::make_unique<Impl>(Impl{colour, impl_->format, impl_->source}));
    } catch (const vips::VError&) {
        throw library_failure();
    }
}

Picture Picture::colour() const {
    const vips::VImage& image = impl_->image;
    int bands = image.bands() - (image.has_alpha() ? 1 : 0);
    return Picture(std::make_unique<Impl>(
        Impl{image.extract_band(0, vips::VImage::option()->set("n", bands)), impl_->format, impl_->source}));
}

Picture Picture::alpha() const {
    const vips::VImage& image = impl_->image;
    if (!image.has_alpha())
        throw std::logic_error("Picture::alpha: the picture has no alpha band");
    return Picture(std::make_unique<Impl>(Impl{image.extract_band(image.bands() - 1), impl_->format, impl_->source}));
}

Picture Picture::resized(int width, int height) const {
    const vips::VImage& in = impl_->image;
    try {
        vips::VImage out = in.resize(
            double(width) / in.width(),
            vips::VImage::option()->set("vscale", double(height) / in.height())->set("kernel", VIPS_KERNEL_LANCZOS3));
        if (out.width() != width || out.height() != height)
            throw Failure("Resim ölçeklenemedi.");
        return Picture(std::make_unique<Impl>(Impl{out, impl_->format, impl_->source}));
    } catch (const vips::VError&) {
        throw library_failure();
    }
}

std::vector<unsigned char> Picture::jpeg(int quality) const {
    try {
        VipsBlob* blob = impl_->image.jpegsave_buffer(
            vips::VImage::option()->set("Q", quality)->set("optimize_coding", true)->set("strip", true));
        std::unique_ptr<VipsBlob, void (*)(VipsBlob*)> held(blob, [](VipsBlob* b) { vips_area_unref(VIPS_AREA(b)); });
        std::size_t size = 0;
        const auto* data = static_cast<const unsigned char*>(vips_blob_get(blob, &size));
        return std::vector<unsigned char>(data, data + size);
    } catch (const vips::VError&) {
        throw library_failure();
    }
}

void Picture::write_samples(unsigned char* target, std::size_t size) const {
    const vips::VImage& image = impl_->image;
    if (image.format() != VIPS_FORMAT_UCHAR || size != static_cast<std::size_t>(image.width()) *
                                                           static_cast<std::size_t>(image.height()) *
                                                           static_cast<std::size_t>(image.bands()))
        throw std::invalid_argument("write_samples: target does not fit the picture");
    try {
        vips::VImage sink = vips::VImage::new_from_memory(target, size, image.width(), image.height(), image.bands(),
                                                          VIPS_FORMAT_UCHAR);
        image.write(sink);
    } catch (const vips::VError&) {
        throw library_failure();
    }
}

namespace {

vips::VImage image_over(const std::vector<unsigned char>& samples, int width, int height, int bands) {
    start_library();
    if (samples.size() !=
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(bands))
        throw std::invalid_argument("image_over: samples do not fit the size");
    // libvips only reads from the memory; the image does not outlive the call that made it.
    return vips::VImage::new_from_memory(const_cast<unsigned char*>(samples.data()), samples.size(), width, height,
                                         bands, VIPS_FORMAT_UCHAR);
}

}  // namespace

std::vector<unsigned char> resize_lanczos(const std::vector<unsigned char>& samples, int width, int height, int bands,
                                          int to_width, int to_height) {
    try {
        vips::VImage resized = image_over(samples, width, height, bands)
                                   .resize(double(to_width) / width, vips::VImage::option()
                                                                         ->set("vscale", double(to_height) / height)
                                                                         ->set("kernel", VIPS_KERNEL_LANCZOS3));
        // The library rounds the size; a pixel more or less is cut off or repeated at the edge.
        if (resized.width() != to_width || resized.height() != to_height)
            resized = resized.embed(0, 0, to_width, to_height, vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
        std::vector<unsigned char> out(static_cast<std::size_t>(to_width) * to_height * bands);
        vips::VImage sink =
            vips::VImage::new_from_memory(out.data(), out.size(), to_width, to_height, bands, VIPS_FORMAT_UCHAR);
        resized.cast(VIPS_FORMAT_UCHAR).write(sink);
        return out;
    } catch (const vips::VError&) {
        throw library_failure();
    }
}

double psnr(const Picture& a, const Picture& b) {
    const vips::VImage& x = a.impl_->image;
    const vips::VImage& y = b.impl_->image;
    if (x.width() != y.width() || x.height() != y.height() || x.bands() != y.bands())
        throw Failure("Resimler karşılaştırılamadı.", "psnr: pictures of different shapes");
    try {
        const vips::VImage difference = x.cast(VIPS_FORMAT_FLOAT) - y.cast(VIPS_FORMAT_FLOAT);
        const double mean_square = (difference * difference).avg();
        if (mean_square <= 0)
            return std::numeric_limits<double>::infinity();
        return 10 * std::log10(255.0 * 255.0 / mean_square);
    } catch (const vips::VError&) {
        throw library_failure();
    }
}

std::vector<unsigned char> png_bytes(const std::vector<unsigned char>& samples, int width, int height, int bands) {
    try {
        void* data = nullptr;
        std::size_t size = 0;
        image_over(samples, width, height, bands).write_to_buffer(".png", &data, &size);
        std::vector<unsigned char> png(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
        g_free(data);
        return png;
    } catch (const vips::VError&) {
        throw library_failure();
    }
}

}  // namespace velumo::engine::images
