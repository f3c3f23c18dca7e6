// Every export of this file is registered as a page.

export { dashboardPage, launchpadPage } from "./dashboard/page";
export { loginPage } from "./login/page";
export { pricingPage } from "./pricing/page";
