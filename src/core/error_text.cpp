/*
 * Turns exceptions and error numbers into Turkish text for the user and keeps the library's own
 * wording apart as the detail. user_message and failure_detail sort an exception by its dynamic
 * type and give the two halves of one report. open_failure instead builds a Failure from a MuPDF
 * error and the present state of the path.
 */
#include "error_text.h"

#include <mupdf/fitz.h>

#include <cerrno>
#include <filesystem>
#include <new>
#include <system_error>

namespace velumo {

std::string error_text(const mu::Error& error) {
    switch (error.code()) {
    case FZ_ERROR_LIMIT:
        return "Belge, programın işleyebileceği sınırları aşıyor.";
    case FZ_ERROR_SYSTEM:
        return "Bellek ya da dosya erişimi yetmedi.";
    case FZ_ERROR_UNSUPPORTED:
        return "Belge, desteklenmeyen bir PDF özelliği kullanıyor.";
    default:
        return "Belgenin bir bölümü bozuk ya da okunamıyor.";
    }
}

Failure open_failure(const std::string& path, const mu::Error& error) {
    // With an error_code, status() does not throw when the path cannot be examined. The path is
    // tested before the kind of error, so a missing file or a folder gets its own message whatever
    // code MuPDF gave.
    std::error_code ignored;
    const std::filesystem::file_status status = std::filesystem::status(path, ignored);
    if (!std::filesystem::exists(status))
        return Failure("Dosya bulunamadı: " + path);
    if (!std::filesystem::is_regular_file(status))
        return Failure("Bu bir dosya değil: " + path);
    if (error.code() == FZ_ERROR_SYSTEM)
        return Failure("Dosya okunamadı: " + path, error.what());
    if (error.code() == FZ_ERROR_LIMIT)
        return Failure(error_text(error), error.what());
    return Failure("Bu dosya bir PDF değil ya da onarılamayacak kadar bozuk.", error.what());
}

std::string user_message(const std::exception& error) {
    // Tested before the final what(), which would put MuPDF's own message in front of the user.
    if (const auto* mu_error = dynamic_cast<const mu::Error*>(&error))
        return error_text(*mu_error);
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return "Bellek yetmedi.";
    return error.what();
}

std::string failure_detail(const std::exception& error) {
    if (const auto* failure = dynamic_cast<const Failure*>(&error))
        return failure->detail();
    if (dynamic_cast<const mu::Error*>(&error))
        return error.what();
    // For an exception of another type, user_message already shows what() or its fixed memory
    // text, so there is nothing further to tell.
    return {};
}

std::string system_reason(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "diskte yer kalmadı";
    case EACCES:
    case EPERM:
        return "izin yok";
    case EROFS:
        return "disk salt okunur";
    case ENOENT:
    case ENOTDIR:
        return "klasör yok";
    case EISDIR:
        return "bu bir klasör";
    case ENAMETOOLONG:
        return "ad çok uzun";
    case ELOOP:
        return "bağlantılar döngü oluşturuyor";
    case EEXIST:
        return "aynı adda bir dosya var";
    case EFBIG:
        return "dosya çok büyük";
    case EBUSY:
    case ETXTBSY:
        return "dosya kullanımda";
    case EXDEV:
        return "dosya başka bir dosya sistemine taşınamaz";
    case EMFILE:
    case ENFILE:
        return "açık dosya sayısı sınırda";
    case ENOMEM:
        return "bellek yetmedi";
    case EIO:
        return "giriş/çıkış hatası";
    case ENXIO:
    case ENODEV:
        return "aygıt yok";
    case EINVAL:
        return "geçersiz ad ya da işlem";
    default:
        // The number keeps errors without words distinguishable: EPIPE, 32 on Linux, gives "sistem
        // hatası 32".
        return "sistem hatası " + std::to_string(error);
    }
}

}  // namespace velumo
