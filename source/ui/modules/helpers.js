// The few helpers every part of the page uses.
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
export const clamp = (x, lo, hi) => Math.min(Math.max(x, lo), hi);
export const byId = (id) => document.getElementById(id);
