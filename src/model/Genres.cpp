/*
 * Finds an application's genre label from the category it declares. The path form of
 * genreLabelForBundleAt hands desktop entry files to the desktop code and passes everything else
 * to the folder form, which reads the bundle's Info.plist. The category found there goes through
 * genreLabel, which strips the prefix and matches what is left. A missing plist, a missing
 * category and an unknown one all give nothing.
 */
#include "model/Genres.h"

#include <fcntl.h>

#include <utility>

#include "formats/BundleInfo.h"
#include "formats/DesktopEntry.h"
#include "formats/base/Text.h"

std::optional<std::string> genreLabel(std::string_view declaredCategory) {
    // One pass over the text, like a plain replace-all: a prefix that only
    // forms once another is removed stays.
    const std::string_view prefix = "public.app-category.";
    std::string reduced;
    for (std::size_t pos = 0; pos < declaredCategory.size();) {
        // Text left on both sides of a removed prefix is not looked at again:
        // "public.app-public.app-category.category.video" leaves "public.app-category.video",
        // which matches no row.
        if (declaredCategory.substr(pos, prefix.size()) == prefix) {
            pos += prefix.size();
        } else {
            reduced += declaredCategory[pos++];
        }
    }
    // Categories such as action-games share one label, so the ending is tested before the table,
    // which matches whole names only.
    if (reduced.ends_with("games")) return text::localized("ゲーム");
    static const std::pair<const char*, const char*> table[] = {
        {"productivity", text::translatable("仕事効率化")},
        {"utilities", text::translatable("ユーティリティ")},
        {"developer-tools", text::translatable("開発")},
        {"graphics-design", text::translatable("グラフィック＆デザイン")},
        {"photography", text::translatable("写真")},
        {"video", text::translatable("ビデオ")},
        {"music", text::translatable("ミュージック")},
        {"entertainment", text::translatable("エンターテインメント")},
        {"social-networking", text::translatable("ソーシャル")},
        {"education", text::translatable("教育")},
        {"business", text::translatable("ビジネス")},
        {"finance", text::translatable("ファイナンス")},
        {"lifestyle", text::translatable("ライフスタイル")},
        {"news", text::translatable("ニュース")},
        {"reference", text::translatable("辞書／辞典／その他")},
        {"travel", text::translatable("旅行")},
        {"weather", text::translatable("天気")},
        {"healthcare-fitness", text::translatable("ヘルスケア＆フィットネス")},
        {"medical", text::translatable("医療")},
        {"sports", text::translatable("スポーツ")},
    };
    // The table is static and built once, so the label is localized at each return and not stored
    // in translated form.
    for (const auto& [key, value] : table)
        if (reduced == key) return text::localized(value);
    return std::nullopt;
}

std::optional<std::string> genreLabelForBundleAt(const std::string& bundlePath) {
    if (desktop::isEntryFile(bundlePath)) return desktop::genreLabelForEntryAt(bundlePath);
    // AT_FDCWD makes a relative path count from the working directory; an absolute path ignores
    // it.
    return genreLabelForBundleAt(AT_FDCWD, bundlePath);
}

std::optional<std::string> genreLabelForBundleAt(int folderFd, const std::string& bundleName) {
    auto info = bundle::readInfoPlistAt(folderFd, bundleName);
    if (!info) return std::nullopt;
    auto category = bundle::stringValue(*info, "LSApplicationCategoryType");
    if (!category) return std::nullopt;
    return genreLabel(*category);
}
