// The input and output meters: RMS bars and peak lines, in dB from -60 to 0.
import { byId } from "./helpers.js";

const meterElements = {
    inputBar: byId("input-meter-bar"),
    outputBar: byId("output-meter-bar"),
    inputPeak: byId("input-meter-peak"),
    outputPeak: byId("output-meter-peak"),
};

export function dbToPercent(db) {
    return (Math.min(Math.max(db, -60), 0) + 60) / 60 * 100;
}

function getMeterColor(db) {
    if (db >= -6)
        return "#ff0000";
    if (db >= -12)
        return "#ffcc00";
    return "#00ff00";
}

function showBar(bar, db) {
    bar.style.height = `${dbToPercent(db)}%`;
    bar.style.backgroundColor = getMeterColor(db);
}

function showPeak(line, db) {
    line.style.bottom = `${dbToPercent(db)}%`;
    line.style.backgroundColor = getMeterColor(db);
}

// Called by the editor's timer with the levels in dB.
export function updateMeters(inputRMS, outputRMS, inputPeak, outputPeak) {
    showBar(meterElements.inputBar, inputRMS);
    showBar(meterElements.outputBar, outputRMS);
    showPeak(meterElements.inputPeak, inputPeak);
    showPeak(meterElements.outputPeak, outputPeak);
}
