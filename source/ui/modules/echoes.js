// The values a control sent on its relay whose echoes have not come back yet. The editor echoes
// every value it takes, later and in order, and a busy editor answers one only after the next ones
// were sent: an echo of any value still awaited is the control's own, not a change from the host,
// and showing one older than the last value sent would step back to a position already left.
// The relay itself takes each echo as its value, so until the last one is in, the control stands
// where it last sent, not where its relay says.
export class AwaitedEchoes {
    constructor(same = (a, b) => a === b) {
        this.same = same;
        this.values = [];
    }

    current(relayValue) {
        return this.values.length > 0 ? this.values.at(-1) : relayValue;
    }

    // The editor echoes only a value that differs from the one it has.
    sent(value, relayValueBefore) {
        if (! this.same(value, this.current(relayValueBefore)))
            this.values.push(value);
    }

    // What a value the relay reports is: "outdated" when it answers a value sent before others
    // still on their way, "latest" when it answers the last value sent, "host" when it is no echo.
    take(value) {
        const echoed = this.values.findIndex((sent) => this.same(sent, value));

        if (echoed < 0)
            return "host";

        this.values.splice(0, echoed + 1);
        return this.values.length > 0 ? "outdated" : "latest";
    }
}
