#pragma once
// What every parsed property list must satisfy, checked by the fuzz targets
// and the regression test: strings and keys are readable text, the depth
// stays within the limit, and what was read is written as XML and read back
// the same.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "formats/PropertyList.h"

namespace fuzzcheck {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "property-list check failed: %s\n", what);
    std::abort();
}

// Well-formed UTF-8 without NUL, overlong forms or surrogates.
inline bool readableText(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (std::size_t i = 0; i < s.size();) {
        const unsigned c = p[i];
        if (c == 0) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t n;
        unsigned cp, min;
        if (c >= 0xC2 && c <= 0xDF) n = 1, cp = c & 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0) n = 2, cp = c & 0x0F, min = 0x800;
        else if (c >= 0xF0 && c <= 0xF4) n = 3, cp = c & 0x07, min = 0x10000;
        else return false;
        if (i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// Each check gives a description of what is wrong, or nullptr.
inline const char* wellFormed(const plist::Value& v, int depth = 0) {
    if (depth > plist::maxDepth) return "deeper than the limit";
    if (auto* s = v.string(); s && !readableText(*s)) return "unreadable string kept";
    if (auto* a = v.array())
        for (const auto& e : *a)
            if (auto problem = wellFormed(e, depth + 1)) return problem;
    if (auto* d = v.dict())
        for (const auto& [k, e] : *d) {
            if (!readableText(k)) return "unreadable key kept";
            if (auto problem = wellFormed(e, depth + 1)) return problem;
        }
    return nullptr;
}

// Equal, except that NaN equals NaN.
inline bool sameAfterXml(const plist::Value& a, const plist::Value& b) {
    if (a.v.index() != b.v.index()) return false;
    if (auto* x = std::get_if<double>(&a.v)) {
        const double y = std::get<double>(b.v);
        return (std::isnan(*x) && std::isnan(y)) || *x == y;
    }
    if (auto* x = a.array()) {
        const auto& y = *b.array();
        if (x->size() != y.size()) return false;
        for (std::size_t i = 0; i < x->size(); ++i)
            if (!sameAfterXml((*x)[i], y[i])) return false;
        return true;
    }
    if (auto* x = a.dict()) {
        const auto& y = *b.dict();
        if (x->size() != y.size()) return false;
        for (auto i = x->begin(), j = y.begin(); i != x->end(); ++i, ++j)
            if (i->first != j->first || !sameAfterXml(i->second, j->second)) return false;
        return true;
    }
    return a == b;
}

// The value without its dates: no file the launcher writes holds one, and
// the XML form keeps only whole seconds of years 1000 to 9999.
inline std::optional<plist::Value> withoutDates(const plist::Value& v) {
    if (std::holds_alternative<plist::Date>(v.v)) return std::nullopt;
    if (auto* a = v.array()) {
        plist::Array out;
        for (const auto& e : *a)
            if (auto kept = withoutDates(e)) out.push_back(std::move(*kept));
        return plist::Value{std::move(out)};
    }
    if (auto* d = v.dict()) {
        plist::Dict out;
        for (const auto& [k, e] : *d)
            if (auto kept = withoutDates(e)) out.emplace(k, std::move(*kept));
        return plist::Value{std::move(out)};
    }
    return v;
}

// Settings are rewritten as XML after being read: nothing may change on the way.
inline const char* xmlRoundTrip(const plist::Value& value) {
    auto v = withoutDates(value);
    if (!v) return nullptr;
    auto back = plist::parseXml(plist::toXml(*v));
    if (!back) return "our own XML does not read back";
    if (!sameAfterXml(*v, *back)) return "our own XML reads back different";
    return nullptr;
}

inline const char* problemWith(const std::optional<plist::Value>& v) {
    if (!v) return nullptr;
    if (auto problem = wellFormed(*v)) return problem;
    return xmlRoundTrip(*v);
}

// For the fuzz targets: any problem is a finding.
inline void check(const std::optional<plist::Value>& v) {
    if (auto problem = problemWith(v)) fail(problem);
}

}  // namespace fuzzcheck
