// Wires the thermostat's buttons and reports, in the page itself, what the
// browser made of the other files: the stylesheet's colour and the images.
"use strict";

const target = document.getElementById("target");

function step(by) {
  const value = Math.min(30, Math.max(5, Number(target.value || target.textContent) + by));
  target.value = String(value);
}

document.getElementById("down").addEventListener("click", () => step(-0.5));
document.getElementById("up").addEventListener("click", () => step(0.5));

document.body.dataset.ran = "yes";
document.getElementById("status").textContent = "The script ran and rewrote this line.";
document.getElementById("heading-color").textContent =
  getComputedStyle(document.querySelector("h1")).color;

// An image counts once it has decoded to a size, which a wrong media type prevents.
window.addEventListener("load", () => {
  const images = Array.from(document.images);
  const loaded = images.filter((image) => image.complete && image.naturalWidth > 0);
  document.getElementById("images").textContent = loaded.length + " of " + images.length;
});
