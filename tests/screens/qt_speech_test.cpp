/*
 * Pins how speech rate and pitch, whose normal values are 0.5 and 1.0, map onto Qt's scale from -1
 * to 1.
 */
#include "screens/qt_speech.h"

#include <gtest/gtest.h>

TEST(QtSpeechTest, OurNormalSpeechIsQtsNormalAndTheRangeIsKept) {
    struct Case {
        double ours;
        double qt;
    };
    // The rate follows 2r - 1: 0.75 gives 0.5, and 3.0 would give 5 but is held at 1.
    for (const Case c : {Case{0.5, 0.0}, Case{1.0, 1.0}, Case{0.0, -1.0}, Case{0.75, 0.5}, Case{3.0, 1.0}}) {
        EXPECT_DOUBLE_EQ(QtSpeech::qtRate(c.ours), c.qt) << "rate " << c.ours;
    }
    // The pitch follows p - 1, held to the same range.
    for (const Case c :
         {Case{1.0, 0.0}, Case{0.5, -0.5}, Case{1.25, 0.25}, Case{2.5, 1.0}, Case{-1.0, -1.0}}) {
        EXPECT_DOUBLE_EQ(QtSpeech::qtPitch(c.ours), c.qt) << "pitch " << c.ours;
    }
    const SpeechOptions defaults;
    EXPECT_DOUBLE_EQ(QtSpeech::qtRate(defaults.rate), 0.0);
    EXPECT_DOUBLE_EQ(QtSpeech::qtPitch(defaults.pitch), 0.0);
}
