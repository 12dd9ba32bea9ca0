#pragma once
// The image library layer (libvips): reading the image files the program accepts and turning a
// picture into 8-bit samples. Knows nothing about PDF.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace velumo::engine::images {

// libvips for the life of the program: made once at start (main), before any Picture.
// Throws std::runtime_error when libvips cannot start.
class ImageLibrary {
public:
    explicit ImageLibrary(const char* argv0);
    ~ImageLibrary();
    ImageLibrary(const ImageLibrary&) = delete;
    ImageLibrary& operator=(const ImageLibrary&) = delete;
};

// Where a picture came from: an image file of one of these formats, or samples in memory (raw).
enum class Format { jpeg, png, webp, tiff, gif, bmp, raw };

// Pictures of more pixels are refused before any pixel is decoded: 100 million pixels (10,000 ×
// 10,000) take 300-400 MB once decoded, and a file of a few kilobytes can claim billions.
inline constexpr long long kMaxPixels = 100'000'000;
// Throws Failure naming the picture (`name`: its file, or empty) when width × height is more than
// kMaxPixels. Every picture opened here passes it; code decoding pictures by other means (MuPDF's
// images of a document) checks their size with it before decoding them.
void check_pixel_count(long long width, long long height, const std::string& name);

// A picture of the image library. Decoding is lazy: pixels are read when samples are written.
class Picture {
public:
    // Opens an image file of one of the formats above, recognised by its content; only its header
    // is read. A photo the camera stored turned or mirrored (its EXIF orientation) comes upright,
    // as it was taken: width, height and samples are those of the upright picture. Throws Failure
    // (in Turkish, with the library's message as its detail) when the file is missing or cannot
    // be read, when it holds more than kMaxPixels pixels, and for other kinds of file the library
    // could open too (PDF, SVG, ...), which the program does not take as images.
    static Picture open_file(const std::string& path);
    // The same for an image file's content held in memory (kept alive by the picture and every
    // picture made from it).
    static Picture open_bytes(std::vector<unsigned char> data);
    // A copy of 8-bit samples: rows top-down, `bands` interleaved bytes a pixel (1: gray, 3: sRGB),
    // `stride` bytes from one row to the next.
    static Picture from_samples(const unsigned char* samples, int width, int height, int bands, std::size_t stride);

    Picture(Picture&&) noexcept;
    Picture& operator=(Picture&&) noexcept;
    ~Picture();

    int width() const;
    int height() const;
    int bands() const;
    bool has_alpha() const;  // the last band is alpha (not premultiplied)
    Format format() const;   // of the file it came from
    // False when the file's own pixels had to be turned or mirrored to stand upright: its encoded
    // data then does not show the picture as this one does.
    bool stored_upright() const;

    // The picture as 8-bit gray or sRGB (1 or 3 bands), plus its alpha band when it has one.
    Picture to_8bit() const;
    // The bands without the alpha band, and the alpha band alone (has_alpha() must hold).
    Picture colour() const;
    Picture alpha() const;
    // Scaled to width × height with the Lanczos-3 kernel. Throws Failure with the library's message.
    Picture resized(int width, int height) const;
    // A JPEG file of the picture (1 band gray or 3 bands sRGB) at quality 1-100, with optimised
    // Huffman tables. Throws Failure with the library's message.
    std::vector<unsigned char> jpeg(int quality) const;

    // Decodes into target: rows top-down, bands() interleaved bytes a pixel, no padding; size must
    // be width × height × bands. Throws Failure with the library's message as its detail.
    void write_samples(unsigned char* target, std::size_t size) const;

private:
    friend double psnr(const Picture& a, const Picture& b);
    struct Impl;
    explicit Picture(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// 8-bit samples (rows top-down, `bands` bytes a pixel, no padding) resampled to a size with
// Lanczos-3, in the same layout. Throws Failure with the library's message.
std::vector<unsigned char> resize_lanczos(const std::vector<unsigned char>& samples, int width, int height, int bands,
                                          int to_width, int to_height);

// How close two pictures of the same size and bands are: the peak signal-to-noise ratio of their
// 8-bit samples in dB (infinity when equal). Throws Failure when their shapes differ.
double psnr(const Picture& a, const Picture& b);

// 8-bit grey or RGB samples (layout as above) as a PNG file's bytes. Throws Failure.
std::vector<unsigned char> png_bytes(const std::vector<unsigned char>& samples, int width, int height, int bands);

}  // namespace velumo::engine::images
