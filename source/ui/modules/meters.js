// The input and output meters: RMS bars and peak lines, in dB from -60 to 0. They move by
// transform alone, on layers of their own, so a moving meter never lays out or repaints the
// faceplate; a colour is written only when a level crosses into another band.
import { drawOnNextFrame } from "./frame.js";
import { byId } from "./helpers.js";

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

// One bar or peak line, which remembers what it shows so that a level that holds still writes nothing.
class MeterPart {
    constructor(element, placement) {
        this.element = element;
        this.placement = placement;
        this.db = NaN;
        this.transform = "";
        this.color = "";
    }

    show(db) {
        this.db = db;
    }

    draw(channelHeight) {
        if (Number.isNaN(this.db))
            return;

        const transform = this.placement(dbToPercent(this.db), channelHeight);
        const color = getMeterColor(this.db);

        if (transform !== this.transform) {
            this.element.style.transform = transform;
            this.transform = transform;
        }

        if (color !== this.color) {
            this.element.style.backgroundColor = color;
            this.color = color;
        }
    }
}

// A bar fills its channel and is scaled down from the bottom; a peak line sits at the bottom and
// is lifted by its share of the channel's height.
const barAt = (percent) => `scaleY(${percent / 100})`;
const peakAt = (percent, channelHeight) => `translateY(${-(percent / 100) * channelHeight}px)`;

const parts = [
    new MeterPart(byId("input-meter-bar"), barAt),
    new MeterPart(byId("output-meter-bar"), barAt),
    new MeterPart(byId("input-meter-peak"), peakAt),
    new MeterPart(byId("output-meter-peak"), peakAt),
];
// The faceplate is scaled by a transform, so the channel's laid-out height never changes; it is
// read once, at the first frame.
let channelHeight = 0;

function drawMeters() {
    if (channelHeight === 0)
        channelHeight = parts[0].element.parentElement.clientHeight;

    parts.forEach((part) => part.draw(channelHeight));
}

// Called by the editor's timer with the levels in dB.
export function updateMeters(inputRMS, outputRMS, inputPeak, outputPeak) {
    [inputRMS, outputRMS, inputPeak, outputPeak].forEach((db, index) => parts[index].show(db));
    drawOnNextFrame(drawMeters);
}
