export const greeting = "grüße";
