#include "DemoSignal.h"

#include <cmath>
#include <vector>

namespace tubolix::render
{
namespace
{
constexpr double kPhraseSeconds = 8.0;
constexpr float kPickLevel = 0.22f;

struct Pluck
{
    double startSeconds;
    float frequency;
    float velocity;
};

float midiToHz (int note)
{
    return 440.0f * std::pow (2.0f, (float) (note - 69) / 12.0f);
}

// A string as a Karplus-Strong delay line: a noise burst filtered by a loss loop that keeps the
// fundamental ringing and dulls the overtones, as a real string does after the pick leaves it.
void addPluck (juce::AudioBuffer<float>& phrase, double sampleRate, const Pluck& pluck, juce::Random& random)
{
    const auto delayLength = juce::jmax (2, (int) std::round (sampleRate / pluck.frequency));
    std::vector<float> line ((size_t) delayLength);
    float previous = 0.0f;
    for (auto& sample : line)
    {
        // A softened pick: low-passed noise.
        const auto noise = random.nextFloat() * 2.0f - 1.0f;
        previous = 0.6f * previous + 0.4f * noise;
        sample = previous * pluck.velocity;
    }

    const auto start = (int) (pluck.startSeconds * sampleRate);
    const auto length = juce::jmin (phrase.getNumSamples() - start, (int) (2.5 * sampleRate));
    auto* output = phrase.getWritePointer (0);
    const auto loss = 0.4985f + 0.0012f * juce::jlimit (0.0f, 1.0f, 200.0f / pluck.frequency);
    size_t index = 0;
    for (int i = 0; i < length; ++i)
    {
        const auto next = (index + 1) % line.size();
        const auto value = line[index];
        line[index] = loss * (value + line[next]);
        output[start + i] += value * kPickLevel;
        index = next;
    }
}

std::vector<Pluck> phraseNotes()
{
    std::vector<Pluck> notes;
    // Chord strums: each string a few milliseconds after the previous one, downstroke.
    const auto strum = [&notes] (double at, std::initializer_list<int> midiNotes, float velocity)
    {
        double offset = 0.0;
        for (auto note : midiNotes)
        {
            notes.push_back ({ at + offset, midiToHz (note), velocity });
            offset += 0.012;
        }
    };

    strum (0.0, { 40, 47, 52, 56, 59, 64 }, 1.0f);  // E major
    strum (1.0, { 45, 52, 57, 61, 64 }, 0.9f);      // A major
    strum (2.0, { 43, 47, 50, 55, 59, 67 }, 0.95f); // G major
    strum (2.75, { 50, 57, 62, 66 }, 0.8f);         // D major

    // A single-note line on the high strings.
    const int line[] = { 64, 67, 69, 71, 74, 71, 69, 67, 64, 62, 64 };
    double time = 3.75;
    for (auto note : line)
    {
        notes.push_back ({ time, midiToHz (note), 0.85f });
        time += 0.22;
    }

    strum (6.25, { 40, 47, 52 }, 1.0f); // E5 power chord, left to ring
    return notes;
}
} // namespace

juce::AudioBuffer<float> makeDemoGuitarPhrase (double sampleRate)
{
    juce::AudioBuffer<float> phrase (1, (int) (kPhraseSeconds * sampleRate));
    phrase.clear();
    juce::Random random (0x7B0);
    for (const auto& pluck : phraseNotes())
        addPluck (phrase, sampleRate, pluck, random);
    return phrase;
}
} // namespace tubolix::render
