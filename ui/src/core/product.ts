// The addresses of the service and its maker. The first two are set when the UI is built.

declare const BUILD_CLOUD_URL: string;
declare const BUILD_SITE_URL: string;

export const CLOUD_URL = BUILD_CLOUD_URL;
export const SITE_URL = BUILD_SITE_URL;

export const SITE_HOST = new URL(SITE_URL).host;
export const SIGN_UP_URL = `${SITE_URL}/signup`;
export const PRICING_URL = `${SITE_URL}/pricing`;
export const ISSUES_URL = `${SITE_URL}/tidewell/issues`;
export const SUPPORT_EMAIL = `support@${SITE_HOST}`;
