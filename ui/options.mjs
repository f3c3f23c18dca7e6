// The bundler settings that the build, the development server and the unit tests share.

export const uiFolder = new URL(".", import.meta.url);

export const bundlerOptions = {
  bundle: true,
  target: ["es2022", "safari16.4"],
  logLevel: "warning",
  define: {
    BUILD_CLOUD_URL: JSON.stringify(process.env.TIDEWELL_CLOUD_URL || "https://nimbra.example"),
    BUILD_SITE_URL: JSON.stringify(process.env.TIDEWELL_SITE_URL || "https://velmora.example"),
    // The list virtualizer leaves out its checks for developers only when told so.
    "process.env.NODE_ENV": JSON.stringify("production"),
  },
};
