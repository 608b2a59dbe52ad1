// How the controls read the mouse wheel and the keys they share.
export const wheelDirection = (event) => {
    // Shift turns a vertical wheel into a horizontal one in some engines.
    const delta = event.deltaY !== 0 ? event.deltaY : event.deltaX;
    return delta < 0 ? 1 : delta > 0 ? -1 : 0;
};
export const isResetPress = (event) => event.ctrlKey || event.metaKey;
export const isActivationKey = (event) => event.key === " " || event.key === "Enter";
