#pragma once

/// The locale by which libraries convert text.
namespace tw::platform {

/// For as long as it lives, the locale of this thread takes text to be UTF-8, whatever the user's is, for a library
/// that converts names by the locale. Windows' own calls take UTF-16, so there it changes nothing.
class Utf8TextLocale {
public:
    Utf8TextLocale();
    ~Utf8TextLocale();
    Utf8TextLocale(const Utf8TextLocale&) = delete;
    Utf8TextLocale& operator=(const Utf8TextLocale&) = delete;

private:
    void* own_ = nullptr;
    void* earlier_ = nullptr;
};

}  // namespace tw::platform
