#include "display_data/picture_names.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace rgb565pack {
namespace {

// A failure is recorded without stopping, so the caller's comparison still runs and shows which
// constants were expected.
std::vector<std::string> Constants(const std::vector<std::string>& names) {
  std::vector<std::string> constants;
  const Status status = PictureConstants(names, &constants);
  EXPECT_TRUE(status.ok()) << status.message();
  return constants;
}

TEST(PictureNamesTest, ConstantsFromNames) {
  const struct {
    std::vector<std::string> names, constants;
  } cases[] = {
      {{"splash screen.png", "icon-2.png", "3d.v2.png", ".hidden", "a--b_.gif"},
       {"PICTURE_SPLASH_SCREEN", "PICTURE_ICON_2", "PICTURE_3D_V2", "PICTURE_HIDDEN",
        "PICTURE_A_B"}},
      // Latin letters lose their marks; signs and punctuation only part words.
      {{"ÜberIcon.png", "Grüße.png", "Æsir Øl.bmp", "5×5.png", "Tiếng Việt.png"},
       {"PICTURE_UBERICON", "PICTURE_GRUSSE", "PICTURE_AESIR_OL", "PICTURE_5_5",
        "PICTURE_TIENG_VIET"}},
      // Ligatures and digraphs are taken apart, not dropped; a name decomposed
      // as macOS keeps it (U and a combining diaeresis) is spelled as the other.
      {{"ﬁle.png", "ǅemal.png", "ǆ ǈ ǉ ǋ ǌ Ǆ.png", "ĳs Œuvre.png",
        "U\xCC\x88"
        "ber.png",
        "Straẞe.png"},
       {"PICTURE_FILE", "PICTURE_DZEMAL", "PICTURE_DZ_LJ_LJ_NJ_NJ_DZ", "PICTURE_IJS_OEUVRE",
        "PICTURE_UBER", "PICTURE_STRASSE"}},
      // Letters of other scripts, and emoji, are words of their own by their
      // code points; nothing is refused for its script or for lack of letters.
      {{"日本 logo.png", "😀.png", "Ελλάδα.png", "Москва-2.png", "日本.png", "❤️ x.png"},
       {"PICTURE_U65E5_U672C_LOGO", "PICTURE_U1F600", "PICTURE_U0395_U03BB_U03BB_U03AC_U03B4_U03B1",
        "PICTURE_U041C_U043E_U0441_U043A_U0432_U0430_2", "PICTURE_U65E5_U672C", "PICTURE_U2764_X"}},
      {{"__.bmp", "-.png", "\xFF.gif", "a.__", "a.png",
        "\xE9"
        "cran.png"},
       {"PICTURE_U005F_U005F", "PICTURE_U002D", "PICTURE_XFF", "PICTURE_A_U005F_U005F",
        "PICTURE_A_PNG", "PICTURE_CRAN"}},
      // The first and last letters of each range: À (U+00C0, the first
      // Latin letter with a mark), ÿ, Z and z.
      {{"À la carte.png", "ÿ.png", "Zoo.png", "fizz.png"},
       {"PICTURE_A_LA_CARTE", "PICTURE_Y", "PICTURE_ZOO", "PICTURE_FIZZ"}},
      // A shared stem: each takes its extension, and the stem alone is gone.
      {{"a.jpg", "a.png", "A.gif", "icon.png", "icon-2.png"},
       {"PICTURE_A_JPG", "PICTURE_A_PNG", "PICTURE_A_GIF", "PICTURE_ICON", "PICTURE_ICON_2"}},
      {{"a b.png", "a-b.jpeg"}, {"PICTURE_A_B_PNG", "PICTURE_A_B_JPEG"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Constants(c.names), c.constants);
}

TEST(PictureNamesTest, ClashesAndUnusableNamesAreErrorsThatNameTheFiles) {
  const struct {
    std::vector<std::string> names;
    std::string message;
  } cases[] = {
      {{"a b.png", "a-b.png", "ok.png"},
       "a b.png and a-b.png would both be PICTURE_A_B_PNG in pictures.h; rename one of them"},
      {{"a.png", "A.png"},
       "a.png and A.png would both be PICTURE_A_PNG in pictures.h; rename one "
       "of them"},
      {{"a_png.gif", "a.png", "a.jpg"},
       "a_png.gif and a.png would both be PICTURE_A_PNG in pictures.h; rename one of them"},
      {{"日本.png", "U65E5_U672C.png"},
       "日本.png and U65E5_U672C.png would both be PICTURE_U65E5_U672C_PNG in pictures.h; rename "
       "one of them"},
      {{"ﬁ.png", "fi.png"},
       "ﬁ.png and fi.png would both be PICTURE_FI_PNG in pictures.h; rename one of them"},
      {{"a", "a.png"},
       "a shares its name with another picture and has no extension to tell them apart in "
       "pictures.h; rename it"},
      {{"x\033.png", "x.png"},
       "'x'$'\\033''.png' and x.png would both be PICTURE_X_PNG in pictures.h; rename one of them"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> constants;
    const Status status = PictureConstants(c.names, &constants);
    EXPECT_TRUE(status.IsInconsistent());
    EXPECT_EQ(status.message(), c.message);
    EXPECT_TRUE(constants.empty());
  }
}

// The promise firmware relies on: a constant that existed before a picture
// was added names the same file afterwards, or is gone (or the names are an
// error); it never names another file. Every subset of a pool of names that
// clash in every way, with every other name of the pool added.
TEST(PictureNamesTest, AConstantNeverComesToNameAnotherPicture) {
  const std::vector<std::string> pool = {
      "a.png",     "a.jpg",           "A.gif",         "a b.png",   "a-b.png",
      "a_png.bmp", "icon.png",        "icon-2.png",    "icon2.png", "a",
      "日本.png",  "U65E5_U672C.gif", "日本 logo.png", "logo.png",  "__.png"};
  const auto named = [](const std::vector<std::string>& names) {
    std::map<std::string, std::string> files;  // constant -> name; empty for an error
    std::vector<std::string> constants;
    if (PictureConstants(names, &constants).ok()) {
      for (size_t i = 0; i < names.size(); ++i) files[constants[i]] = names[i];
    }
    return files;
  };
  for (unsigned subset = 0; subset < (1u << pool.size()); ++subset) {
    std::vector<std::string> names;
    for (size_t i = 0; i < pool.size(); ++i) {
      if (subset & (1u << i)) names.push_back(pool[i]);
    }
    const auto before = named(names);
    for (size_t added = 0; added < pool.size(); ++added) {
      if (subset & (1u << added)) continue;
      std::vector<std::string> more = names;
      more.push_back(pool[added]);
      for (const auto& [constant, file] : named(more)) {
        const auto old = before.find(constant);
        ASSERT_TRUE(old == before.end() || old->second == file)
            << constant << " named " << old->second << ", then " << file;
      }
    }
  }
}

TEST(PictureNamesTest, NamesTextTakesOneLineAPictureAndReadsBack) {
  const std::vector<std::string> names = {"splash.png",     "two\nlines.png", "tab\tand\\.png",
                                          "bell\a\xff.png", "Grüße.png",      "back\rover.png"};
  const std::string text = NamesText(names);
  EXPECT_EQ(text,
            "000 splash.png\n001 two\\nlines.png\n002 tab\\tand\\\\.png\n"
            "003 bell\\x07\\xFF.png\n004 Grüße.png\n005 back\\rover.png\n");
  EXPECT_EQ(NamesFromText(text, 7),
            (std::vector<std::string>{"splash.png", "two\nlines.png", "tab\tand\\.png",
                                      "bell\a\xff.png", "Grüße.png", "back\rover.png", ""}));
  EXPECT_EQ(NamesFromText("000 a.png\r\n002 c.png\nnot a line\n999 far.png\n", 3),
            (std::vector<std::string>{"a.png", "", "c.png"}));
}

TEST(PictureNamesTest, TheHeader) {
  const std::vector<std::string> names = {"splash.png", "evil */ name\n.png"};
  std::vector<std::string> constants;
  ASSERT_TRUE(PictureConstants(names, &constants).ok());
  EXPECT_EQ(PicturesHeader(names, constants),
            "/* pictures.h: the number of each picture in TABLE.BIN and BMPDATA.BIN, by\n"
            " * its file name, as rgb565pack numbered them. */\n"
            "#ifndef RGB565PACK_PICTURES_H_\n"
            "#define RGB565PACK_PICTURES_H_\n\n"
            "#define RGB565PACK_PICTURE_COUNT 2\n\n"
            "#define PICTURE_SPLASH 0 /* splash.png */\n"
            "#define PICTURE_EVIL_NAME 1 /* evil * / name?.png */\n"
            "\n/* 1: BMPDATA.BIN's pixels are high byte first; 0: low byte first. */\n"
            "#define RGB565PACK_PIXELS_HIGH_BYTE_FIRST 0\n"
            "\n#endif /* RGB565PACK_PICTURES_H_ */\n");
}

// The order and the C arrays' declarations, each where it is asked for.
TEST(PictureNamesTest, TheHeaderSaysTheByteOrderAndTheArrays) {
  const std::vector<std::string> names = {"a.png"};
  const std::vector<std::string> constants = {"PICTURE_A"};
  const std::string high = PicturesHeader(names, constants, ByteOrder::kHighFirst);
  EXPECT_NE(high.find("#define RGB565PACK_PIXELS_HIGH_BYTE_FIRST 1\n"), std::string::npos);
  EXPECT_EQ(high.find("rgb565pack_bmpdata_bin"), std::string::npos);
  const std::string with_arrays =
      PicturesHeader(names, constants, ByteOrder::kLowFirst, /*c_arrays=*/true);
  EXPECT_NE(with_arrays.find("#define RGB565PACK_PIXELS_HIGH_BYTE_FIRST 0\n"), std::string::npos);
  for (const char* name : {"rgb565pack_table_bin[]", "rgb565pack_bmpdata_bin[]",
                           "rgb565pack_table_bin_size;", "rgb565pack_bmpdata_bin_size;"}) {
    EXPECT_NE(with_arrays.find(name), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace rgb565pack
