#pragma once
// Finding the text recognition engine program (Tesseract) and its language data.
//
// The program's own engine is the file `tesseract` in the OCR home (paths::ocr_home()) with
// `{language}.traineddata` files in its `tessdata` folder; it is used first. Otherwise the
// `tesseract` on the search path is used, whatever languages it has.

#include <filesystem>
#include <optional>
#include <string>

namespace velumo::engine {

// The engine to run, or nothing. For the program's own engine it makes the file executable when
// the owner may not run it, and sets the process environment for good: TESSDATA_PREFIX to its
// tessdata folder and the OCR home in front of PATH. A variable that already holds the wanted
// value is not written again, so a second call from another thread changes nothing.
std::optional<std::filesystem::path> prepare_ocr();

// Empty when recognition can run; otherwise why not, in the user's words:
// "Türkçe OCR dili uygulama ile gelmedi." for the program's own engine without tur.traineddata,
// and when there is no engine at all "OCR motoru bulunamadı. Türkçe dil paketi de gerekli."
// ("... uygulama ile gelmedi. ..." on macOS and Windows, where the program brings its own).
std::string ocr_message();

struct OcrReadiness {
    std::optional<std::filesystem::path> engine;
    std::string reason;  // ocr_message(); empty exactly when the engine may be run
};
// prepare_ocr() and ocr_message() in one step.
OcrReadiness check_ocr();

}  // namespace velumo::engine
