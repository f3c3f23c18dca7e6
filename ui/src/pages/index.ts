// Every export of this file is registered as a page.

export { dashboardPage, launchpadPage } from "./dashboard/page";
export { loginPage } from "./login/page";
export { pricingPage } from "./pricing/page";
export { providerKeysPage } from "./provider-keys/page";
export { secretsPage } from "./secrets/page";
export { secretsDebugPage } from "./secrets-debug/page";
export { settingsPage } from "./settings/page";
export { agentsPage } from "./agents/page";
export { calendarPage } from "./calendar/page";
export { tasksPage } from "./tasks/page";
export { terminalPage } from "./terminal/page";
export { extrasPage } from "./extras/page";
export { filesPage } from "./files/page";
export { notebookPage } from "./notebook/page";
export { workflowsPage } from "./workflows/page";
export { marketplacePage } from "./marketplace/page";
export { modulesPage } from "./modules/page";
