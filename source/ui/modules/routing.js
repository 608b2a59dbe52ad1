// The processor's patch as the page last learned it, and the native calls that change it.
import { native } from "./bridge.js";
import { GUITAR_JACK_ID, guitarEntersAt, jackToNodeIndex } from "./jacks.js";

// Learned from the page's own gestures, from the answers to its questions, and from the editor,
// which pushes the patch whenever a state restore, a preset or the host replaced it. Every source
// tells the state of its moment and they arrive in order, so the latest word on each part wins.
export const processorPatch = { connections: [], inputDest: 0 };

export const patchHasCables = () => processorPatch.connections.length > 0 || guitarEntersAt(processorPatch.inputDest) !== null;

function learnConnection(source, target, connected) {
    processorPatch.connections = processorPatch.connections.filter(([s, d]) => s !== source || d !== target);

    if (connected)
        processorPatch.connections.push([source, target]);
}

// Asks the processor for its patch; throws when the answer makes no sense.
export async function fetchProcessorPatch() {
    const connections = JSON.parse(await native.getRoutingState());

    if (! Array.isArray(connections))
        throw new Error(`routing state is not a list: ${connections}`);

    processorPatch.connections = connections;

    if (native.getInputDest !== null)
        processorPatch.inputDest = Math.trunc(Number(await native.getInputDest()));
}

function callSetRouting(source, target, connected) {
    if (native.setRouting === null) {
        console.warn("[ROUTING] setRoutingNative not available");
        return;
    }

    console.log(`[ROUTING] setRouting(${source}, ${target}, ${connected})`);
    native.setRouting(source, target, connected)
        .catch((error) => console.error("[ROUTING] setRouting FAILED:", error));
}

export function callSetInputDest(destination) {
    if (native.setInputDest === null) {
        console.warn("[ROUTING] setInputDestNative not available");
        return;
    }

    console.log(`[ROUTING] setInputDest(${destination})`);
    native.setInputDest(destination)
        .catch((error) => console.error("[ROUTING] setInputDest FAILED:", error));
}

export function notifyRoutingChange(sourceId, targetId, connected) {
    const sourceNode = jackToNodeIndex(sourceId);
    const targetNode = jackToNodeIndex(targetId);

    // The guitar enters at input_dest: Node k is choice k, so the cabinet asks for 11.
    if (sourceId === GUITAR_JACK_ID && targetNode >= 0) {
        processorPatch.inputDest = connected ? targetNode + 1 : 0;
        callSetInputDest(processorPatch.inputDest);
        return;
    }

    if (sourceNode >= 0 && targetNode >= 0) {
        learnConnection(sourceNode, targetNode, connected);
        callSetRouting(sourceNode, targetNode, connected);
        return;
    }

    console.log(`[notifyRoutingChange] Skipped - invalid indices: sourceNode=${sourceNode}, targetNode=${targetNode}`);
}
