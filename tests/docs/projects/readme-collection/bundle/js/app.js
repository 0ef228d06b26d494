console.log("grüße");
console.log("grüße");
console.log("grüße");
console.log("grüße");
console.log("grüße");
console.log("grüße");
console.log("grüße");
console.log("grüße");
