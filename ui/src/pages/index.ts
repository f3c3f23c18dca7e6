// Every export of this file is registered as a page.

export { loginPage } from "./login/page";
