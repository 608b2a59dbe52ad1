// The preset browser's questions, asked in the page itself: a confirmation, or a name typed in.
// One question at a time; a new one answers the open one as cancelled.
import { byId } from "./helpers.js";

const prompt = byId("preset-prompt");
const question = byId("preset-prompt-text");
const nameField = byId("preset-prompt-name");
const problemLine = byId("preset-prompt-problem");
const okButton = byId("preset-prompt-ok");
const cancelButton = byId("preset-prompt-cancel");

let finish = null;
let askedFrom = null;

// The focus goes back to where the question came from, so the keys go on working there.
function close(answer) {
    if (finish === null)
        return;

    const done = finish;
    finish = null;
    prompt.hidden = true;
    askedFrom?.focus();
    done(answer);
}

function ask(text, { okLabel, name, problemWith }) {
    close(null);
    askedFrom = document.activeElement;
    question.textContent = text;
    okButton.textContent = okLabel;
    problemLine.textContent = "";
    nameField.hidden = name === undefined;
    nameField.value = name ?? "";
    prompt.hidden = false;

    const answered = new Promise((resolve) => { finish = resolve; });
    const accept = () => {
        if (name === undefined) {
            close(true);
            return;
        }

        const problem = problemWith(nameField.value);
        problemLine.textContent = problem;
        if (problem === "")
            close(nameField.value.trim());
        else
            nameField.focus();
    };

    okButton.onclick = accept;
    cancelButton.onclick = () => close(null);
    prompt.onkeydown = (event) => {
        if (event.key === "Escape") {
            event.preventDefault();
            close(null);
        } else if (event.key === "Enter" && event.target === nameField) {
            event.preventDefault();
            accept();
        }
    };

    if (name === undefined) {
        okButton.focus();
    } else {
        nameField.focus();
        nameField.select();
    }
    return answered;
}

// Resolves true when the user agrees, null when not.
export const confirmInPage = (text, okLabel) => ask(text, { okLabel });

// Resolves to the typed name, trimmed, once problemWith finds nothing wrong with it; null when cancelled.
export const askForName = (text, okLabel, name, problemWith) => ask(text, { okLabel, name, problemWith });
