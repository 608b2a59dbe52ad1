// A button that asks the editor for one thing (open a dialog, clear the cabinet); without that
// native function it stays disabled.
import { byId } from "./helpers.js";

export function bindDialogButton(id, nativeCall, clickLine, errorLine) {
    const button = byId(id);

    if (nativeCall === null) {
        button.disabled = true;
        return;
    }

    button.addEventListener("click", async () => {
        console.log(clickLine);

        try {
            await nativeCall();
        } catch (error) {
            console.error(errorLine, error);
        }
    });
}
