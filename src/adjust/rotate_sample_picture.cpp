// The sample picture of the rotate dialog's previews: dark, asymmetric
// shapes on white, so that every turn and flip can be told apart.
#include "adjust/rotate_sample_picture.h"

namespace {

// 48 x 48, white, black, eight greys and a transparent entry that no pixel
// uses.
const char* const kSample[] = {
    "48 48 11 1",
    "  c #FFFFFF",
    ". c #000000",
    "a c #202020",
    "b c #383838",
    "c c #505050",
    "d c #686868",
    "e c #808080",
    "f c #989898",
    "g c #B0B0B0",
    "h c #C8C8C8",
    "X c None",
    "                                                ",
    "                                                ",
    "                                                ",
    "                                                ",
    "                                                ",
    "                                                ",
    "        .............................           ",
    "        .............................           ",
    "        .............................           ",
    "        .............................           ",
    "        .............................           ",
    "        .............................           ",
    "        ......                                  ",
    "        ......                                  ",
    "        ......                                  ",
    "        ......                                  ",
    "        ......                        ccccccc   ",
    "        ......                        ccccccc   ",
    "        ......                        ccccccc   ",
    "        ......                        ccccccc   ",
    "        .....................         ccccccc   ",
    "        .....................         ccccccc   ",
    "        .....................                   ",
    "        .....................                   ",
    "        .....................                   ",
    "        ......                                  ",
    "        ......                                  ",
    "        ......                                  ",
    "        ......                      aaaabbbbc   ",
    "        ......                     aaaabbbbcc   ",
    "        ......                    aaaabbbbccc   ",
    "        ......                   aaaabbbbcccd   ",
    "        ......                  aaaabbbbcccdd   ",
    "        ......                 aaaabbbbcccddd   ",
    "        ......                aaaabbbbcccdddd   ",
    "        ......               aaaabbbbcccdddde   ",
    "        ......              aaaabbbbcccddddee   ",
    "        ......             aaaabbbbcccddddeee   ",
    "        ......            aaaabbbbcccddddeeee   ",
    "        ......           aaaabbbbcccddddeeeef   ",
    "        ......          aaaabbbbcccddddeeeeff   ",
    "        ......          aaabbbbcccddddeeeefff   ",
    "                        aabbbbcccddddeeeefffg   ",
    "                        abbbbcccddddeeeefffgg   ",
    "                        bbbbcccddddeeeefffggg   ",
    "                                                ",
    "                                                ",
    "                                                "
};

}  // namespace

// The function returns a static array, so the pointer stays valid for the whole program and every
// call returns the same data. The rotate dialog turns it into a wxBitmap and then into a wxImage.
// The header row must agree with the number of colour lines and pixel rows that follow, otherwise
// the data cannot be parsed. Each pixel row is one character per pixel, chosen from the listed
// colour keys. The white background is the same colour that the rotate dialog uses as its mask
// when it fills uncovered corners.
const char* const* RotateSamplePicture()
{
    return kSample;
}
