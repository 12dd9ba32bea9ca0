#pragma once
// The product's identity. The web site's address is a build setting (VELUMO_SITE_URL).

#ifndef VELUMO_SITE_URL
#define VELUMO_SITE_URL "https://www.velumopro.com"
#endif

namespace velumo::brand {

inline constexpr const char* APP_NAME = "Velumo Pro";
inline constexpr const char* ORG_NAME = "VelumoPro";
inline constexpr const char* VERSION = "2.2.0";
inline constexpr const char* SITE_URL = VELUMO_SITE_URL;
inline constexpr const char* HELP_URL = VELUMO_SITE_URL "/yardim";
inline constexpr const char* TERMS_URL = VELUMO_SITE_URL "/kosullar";
inline constexpr const char* DOWNLOAD_URL = VELUMO_SITE_URL "/indir";
inline constexpr const char* UPDATE_PATH = "/v1/update";
inline constexpr const char* TERMS_VERSION = "3";
// The resource name under which the program font is added to a page.
inline constexpr const char* FONT_NAME = "notosans";

}  // namespace velumo::brand
