// The impulse-response row: the name of the cabinet that plays and the buttons that change it.
import { native } from "./bridge.js";
import { bindDialogButton } from "./dialog-button.js";
import { byId } from "./helpers.js";

const irFileName = byId("ir-filename");
const clearIrButton = byId("clear-ir-btn");
const builtInIrButton = byId("builtin-ir-btn");
const DEFAULT_IR_NAME = "4 x 12\" CABINET";
const BUILT_IN_IR_NAME = "4 x 12 Cabinet";
const NO_CABINET_TEXT = "NO CABINET";

const showButton = (button, shown) => {
    if (button !== null)
        button.style.display = shown ? "inline" : "none";
};

// Called by the editor whenever the cabinet changes. The label names the cabinet that plays, or
// says that none does.
export function updateIRStatus(loaded, fileName) {
    console.log("[IR] Status update:", loaded, fileName);

    if (irFileName === null)
        return;

    const playing = loaded === true;
    const named = playing && typeof fileName === "string" && fileName.length > 0;
    const builtIn = playing && (! named || fileName === BUILT_IN_IR_NAME);

    // a file name is shown as text, never parsed as markup
    if (! playing)
        irFileName.textContent = NO_CABINET_TEXT;
    else
        irFileName.textContent = named ? fileName.replace(/\.(wav|aiff|aif)$/i, "") : DEFAULT_IR_NAME;

    irFileName.title = named ? fileName : "";
    irFileName.classList.add("loaded");
    irFileName.classList.toggle("off", ! playing);
    showButton(clearIrButton, named);
    showButton(builtInIrButton, ! builtIn);
}

// Binds the row's buttons and asks the editor which cabinet plays.
export function bindIrRow() {
    bindDialogButton("load-ir-btn", native.showLoadIRDialog, "[IR] Load button clicked", "[IR] Load dialog error:");
    bindDialogButton("clear-ir-btn", native.clearIR, "[IR] Clear button clicked", "[IR] Clear error:");
    bindDialogButton("builtin-ir-btn", native.loadDefaultIR, "[IR] Built-in button clicked", "[IR] Built-in error:");

    if (native.getIRStatus === null)
        return;

    native.getIRStatus().then((answer) => {
        let status;

        try {
            status = JSON.parse(answer);
        } catch (error) {
            console.warn("[IR] Failed to parse status:", answer);
            return;
        }

        updateIRStatus(status.loaded, status.fileName);
    }).catch((error) => console.error("[IR] Status request failed:", error));
}
