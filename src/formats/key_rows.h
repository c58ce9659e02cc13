// Byte rows of ink-key openings, as the binary console files carry them: one byte per
// key, the opening in whole percent with a few console quirks (see keyByte).
#ifndef KESTAVO_FORMATS_KEY_ROWS_H_
#define KESTAVO_FORMATS_KEY_ROWS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace kestavo::formats {

// How one family turns a key opening into its byte: the C format the opening in
// percent is first printed with, and whether a printed 100 becomes 99.
struct ByteKeyRule {
  const char* percentFormat;
  bool clampTo99;
};

// "Mitsubishi(*.rep)", "Mitsubishi(*.krp)", "GMI(*.j0l)", "Goss(*.OFF)", "Ryobi(*.mcn)",
// "Ryobi(*.ryo)", "Ryobi(*.dem)", "Demia (*.dma)".
inline constexpr ByteKeyRule kStandardByteRule{"%2.3f", true};
// The second and third row kinds of "Ryobi(*.ryo)" and the second of "Goss(*.OFF)".
inline constexpr ByteKeyRule kUnclampedByteRule{"%2.3f", false};
// "Ryobi(*.ry4)", "RyobiBMP(*.ry4)", "Ryobi(*.rz4)", "Ryobi(*.rh4)", "Ryobi(*.rm1)",
// "Tgc Grafitel(*.$$$)", "Boma DWD(*.dwd)".
inline constexpr ByteKeyRule kFullPrecisionByteRule{"%f", true};
// "Perretta" (rec) and "Shinohara (.sid)".
inline constexpr ByteKeyRule kWholePercentByteRule{"%2.0f", true};

// The byte of one key opening `fraction` (0..1): 0 stays 0, anything above 0 up to 1 %
// gives 1, otherwise the rounded percent; with the clamp exactly 100 % gives 99 while
// 99.5 % up to below 100 % gives 100. Openings beyond what a byte holds give 255.
std::uint8_t keyByte(double fraction, ByteKeyRule rule);

// The `keyCount` bytes of one unit's key row. `keyValues` are the openings separated by
// ","; an empty text gives zeros. Missing keys are 0, values beyond `keyCount` are
// dropped, and every key number (counting from 1) listed in `unusedKeys` is set to 0.
std::string binaryKeyRow(std::string_view keyValues, std::string_view unusedKeys,
                         int keyCount, ByteKeyRule rule = kStandardByteRule);

bool writeBinaryKeyRow(platform::File& file, std::string_view keyValues,
                       std::string_view unusedKeys, int keyCount,
                       ByteKeyRule rule = kStandardByteRule);

// "Perretta(*.fs2200)": the console's own scale, the opening stretched by `factor` and
// kept between 5 and 95; an empty row and missing keys are 5.
std::string perrettaFs2200KeyRow(std::string_view keyValues, int keyCount, double factor);

// The key text without its leading blanks, in comma form. In comma form a leading ","
// stands for a leading blank: the job's key texts are numbers separated by blanks.
std::string leftTrimmedKeyText(std::string_view keysText);

// The pieces of a unit's key text, split at "," and at blanks alike, so that the text
// may be in the job's blank form or in comma form.
std::vector<std::string> keyPieces(std::string_view keysText);

}  // namespace kestavo::formats

#endif  // KESTAVO_FORMATS_KEY_ROWS_H_
