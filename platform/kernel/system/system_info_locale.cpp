// GetLocaleInfo and the default locale and language ids. The machine's own locale takes its
// country and code pages from machine.ini; other locales come from a small table.
#include <win/system.h>
#include <winplat/text/codepage.h>
#include <winplat/machine/machine.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// One locale's language names, country names, dialing-code country number and default ANSI and OEM
// code pages.
struct LocaleRow {
  LCID lcid;
  const char* iso639;
  const char* abbrevLanguage;
  const char* language;
  DWORD country;
  const char* countryName;
  const char* iso3166;
  const char* abbrevCountry;
  UINT ansiCodePage;
  UINT oemCodePage;
};

// Rows are searched in order, and the first match wins both for FindCountry and for the
// primary-language fallback in Resolve.
const LocaleRow kLocales[] = {
    {0x0804, "zh", "CHS", "Chinese", 86, "People's Republic of China", "CN", "CHN", 936, 936},
    {0x0404, "zh", "CHT", "Chinese", 886, "Taiwan", "TW", "TWN", 950, 950},
    {0x0C04, "zh", "ZHH", "Chinese", 852, "Hong Kong S.A.R.", "HK", "HKG", 950, 950},
    {0x1004, "zh", "ZHI", "Chinese", 65, "Singapore", "SG", "SGP", 936, 936},
    {0x0409, "en", "ENU", "English", 1, "United States", "US", "USA", 1252, 437},
    {0x0809, "en", "ENG", "English", 44, "United Kingdom", "GB", "GBR", 1252, 850},
    {0x1009, "en", "ENC", "English", 2, "Canada", "CA", "CAN", 1252, 850},
    {0x0C09, "en", "ENA", "English", 61, "Australia", "AU", "AUS", 1252, 850},
    {0x0407, "de", "DEU", "German", 49, "Germany", "DE", "DEU", 1252, 850},
    {0x040C, "fr", "FRA", "French", 33, "France", "FR", "FRA", 1252, 850},
    {0x0410, "it", "ITA", "Italian", 39, "Italy", "IT", "ITA", 1252, 850},
    {0x0C0A, "es", "ESN", "Spanish", 34, "Spain", "ES", "ESP", 1252, 850},
    {0x0411, "ja", "JPN", "Japanese", 81, "Japan", "JP", "JPN", 932, 932},
    {0x0412, "ko", "KOR", "Korean", 82, "Korea", "KR", "KOR", 949, 949},
    {0x007F, "iv", "IVL", "Invariant Language", 1, "Invariant Country", "IV", "IVC", 1252, 437},
};

// Matches the whole LCID exactly and does a linear search.
const LocaleRow* FindRow(LCID lcid) {
  for (const auto& row : kLocales)
    if (row.lcid == lcid) return &row;
  return nullptr;
}

// Skips the invariant row, because it shares country 1 with the United States. Dialing codes that
// are not in the table give null.
const LocaleRow* FindCountry(DWORD country) {
  for (const auto& row : kLocales)
    if (row.country == country && row.lcid != LOCALE_INVARIANT) return &row;
  return nullptr;
}

// The figures one locale reports; the machine's own locale is overlaid with machine.ini.
struct LocaleData {
  // The id reported by LOCALE_ILANGUAGE; on the machine path this is the machine's own id, even
  // when a row of another id supplies the names.
  LANGID language;
  const LocaleRow* row;  // language names
  DWORD country;
  const LocaleRow* countryRow;  // country names; null for a country outside the table
  UINT ansiCodePage;
  UINT oemCodePage;
};

// Gives false only for an id that is not the machine's and not in the table; GetLocaleInfoT turns
// that into ERROR_INVALID_PARAMETER.
bool Resolve(LCID locale, LocaleData* data) {
  const auto& m = winplat::Machine();
  // LANGIDFROMLCID keeps the low 16 bits, so any sort id in the LCID is ignored.
  LCID lcid = LANGIDFROMLCID(locale);
  bool machine = lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == LOCALE_NEUTRAL ||
                 lcid == LANGIDFROMLCID(m.locale);
  // The two defaults, neutral and the machine's own language all take this path. The country and
  // both code pages come from the machine settings, even when they differ from the row.
  if (machine) {
    LANGID id = LANGIDFROMLCID(m.locale);
    // When there is no exact row, the first row with the same primary language is taken, so an
    // unlisted Chinese id falls to 0x0804. With no primary match either, the invariant row is
    // used.
    const LocaleRow* row = FindRow(id);
    // A locale outside the table still reports its language by its primary language.
    for (const auto& r : kLocales)
      if (!row && PRIMARYLANGID(r.lcid) == PRIMARYLANGID(id)) row = &r;
    *data = {id, row ? row : FindRow(LOCALE_INVARIANT), m.countryCode, FindCountry(m.countryCode), m.ansiCodePage,
             m.oemCodePage};
    return true;
  }
  // Any other locale takes every figure from its own table row.
  const LocaleRow* row = FindRow(lcid);
  if (!row) return false;
  *data = {static_cast<LANGID>(lcid), row, row->country, row, row->ansiCodePage, row->oemCodePage};
  return true;
}

// Gives false for a type it does not handle, which the caller reports as ERROR_INVALID_FLAGS.
bool Value(const LocaleData& d, DWORD type, std::string* out) {
  char number[16];
  // Formats four lowercase hex digits, so 0x0409 becomes "0409".
  auto hex4 = [&](unsigned v) {
    std::snprintf(number, sizeof number, "%04x", v);
    return std::string(number);
  };
  auto dec = [&](unsigned long v) { return std::to_string(v); };
  switch (type) {
    case LOCALE_ILANGUAGE:
    case LOCALE_IDEFAULTLANGUAGE:
      *out = hex4(d.language);
      return true;
    case LOCALE_SENGLANGUAGE:
      *out = d.row->language;
      return true;
    case LOCALE_SABBREVLANGNAME:
      *out = d.row->abbrevLanguage;
      return true;
    case LOCALE_SISO639LANGNAME:
      *out = d.row->iso639;
      return true;
    case LOCALE_ICOUNTRY:
    case LOCALE_IDEFAULTCOUNTRY:
      *out = dec(d.country);
      return true;
    case LOCALE_SENGCOUNTRY:
      *out = d.countryRow ? d.countryRow->countryName : "";
      return true;
    case LOCALE_SABBREVCTRYNAME:
      *out = d.countryRow ? d.countryRow->abbrevCountry : "";
      return true;
    case LOCALE_SISO3166CTRYNAME:
      *out = d.countryRow ? d.countryRow->iso3166 : "";
      return true;
    case LOCALE_IMEASURE:
      out->assign(1, d.country == 1 ? '1' : '0');  // only the United States measures in inches
      return true;
    case LOCALE_IDEFAULTANSICODEPAGE:
      *out = dec(d.ansiCodePage);
      return true;
    // LOCALE_IDEFAULTCODEPAGE reports the OEM page, for example 437 for the United States row.
    case LOCALE_IDEFAULTCODEPAGE:
      *out = dec(d.oemCodePage);
      return true;
    default:
      return false;
  }
}

// Every value is ASCII, so the A and W forms count alike.
template <class C>
int GetLocaleInfoT(LCID locale, DWORD type, C* buffer, int size) {
  // A size of 0 with a null buffer is allowed and queries the size needed.
  if (size < 0 || (size > 0 && !buffer)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // These flags are cleared before the type is matched, so they never change the value that comes
  // back.
  type &= ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP);
  LocaleData data;
  if (!Resolve(locale, &data)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string value;
  if (!Value(data, type, &value)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  // Counts the terminator, so "0409" needs 5.
  int needed = static_cast<int>(value.size() + 1);
  if (size == 0) return needed;
  if (size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Each byte is widened through unsigned char so that it is not sign-extended. The loop runs to i
  // == size so that the terminator is copied too.
  for (size_t i = 0; i <= value.size(); ++i) buffer[i] = static_cast<C>(static_cast<unsigned char>(value.c_str()[i]));
  return needed;
}

}  // namespace

int WINAPI GetLocaleInfoA(LCID Locale, DWORD LCType, LPSTR lpLCData, int cchData) {
  return GetLocaleInfoT(Locale, LCType, lpLCData, cchData);
}
int WINAPI GetLocaleInfoW(LCID Locale, DWORD LCType, LPWSTR lpLCData, int cchData) {
  return GetLocaleInfoT(Locale, LCType, lpLCData, cchData);
}

// User and system defaults are the same, since both read the one machine locale.
LCID WINAPI GetUserDefaultLCID(void) { return winplat::Machine().locale; }
LCID WINAPI GetSystemDefaultLCID(void) { return winplat::Machine().locale; }
LANGID WINAPI GetUserDefaultLangID(void) { return LANGIDFROMLCID(winplat::Machine().locale); }
LANGID WINAPI GetSystemDefaultLangID(void) { return LANGIDFROMLCID(winplat::Machine().locale); }
LANGID WINAPI GetUserDefaultUILanguage(void) { return LANGIDFROMLCID(winplat::Machine().locale); }
