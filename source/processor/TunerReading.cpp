/*
 * Maps a frequency to the nearest equal-tempered note and its cent offset against a given A4, and
 * packs the reading as a var object for the page.
 */
#include "processor/TunerReading.h"

#include <cmath>

namespace tubolix
{
TunerReading TunerReading::of (double hz, double referenceA4Hz) noexcept
{
    // Written as negated comparisons so that NaN is rejected too, since every comparison with it
    // is false; the default reading has no note.
    if (! (hz > 0.0) || ! (referenceA4Hz > 0.0))
        return {};
    const auto semitones = 69.0 + 12.0 * std::log2 (hz / referenceA4Hz);
    // With A4 at 440, 452 Hz gives 69.47 semitones, so note 69 (A4) at +46.6 cents.
    const auto nearest = (int) std::lround (semitones);
    return { hz, nearest, 100.0 * (semitones - nearest) };
}

juce::String TunerReading::noteName() const
{
    static constexpr const char* names[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return names[((midiNote % 12) + 12) % 12];
}

juce::var TunerReading::toVar() const
{
    if (! hasNote())
        return {};
    // Tenths of a cent and hundredths of a hertz: finer than any display shows.
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("note", noteName());
    object->setProperty ("octave", octave());
    object->setProperty ("cents", std::round (cents * 10.0) / 10.0);
    object->setProperty ("hz", std::round (frequencyHz * 100.0) / 100.0);
    return object.release();
}
} // namespace tubolix
