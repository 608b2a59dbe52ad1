#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace tubolix
{
// What the tuner shows: the nearest equal-tempered note to a frequency, named against the given
// A4, and how many cents the frequency lies above it (negative: below). No frequency, no note.
struct TunerReading
{
    double frequencyHz = 0.0;
    int midiNote = 0; // 69 is A4
    double cents = 0.0;

    static TunerReading of (double hz, double referenceA4Hz) noexcept;

    bool hasNote() const noexcept { return frequencyHz > 0.0; }
    juce::String noteName() const; // "C" to "B", sharps as "#"
    int octave() const noexcept { return juce::roundToInt (std::floor (midiNote / 12.0)) - 1; }

    // {"note":"E","octave":2,"cents":-3.1,"hz":82.26}, or null without a note.
    juce::var toVar() const;
};
} // namespace tubolix
