const list = document.querySelector("#messages");
const form = document.querySelector("#composer");
const input = document.querySelector("#chat-input");
const send = document.querySelector("#send");
const conversation = [];

function show(kind, text) {
  const item = Object.assign(document.createElement("li"), { className: kind, textContent: text });
  list.append(item);
  item.scrollIntoView();
}

async function ask(messages) {
  const response = await fetch("/api/chat", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ messages }),
  }).catch(() => {
    throw new Error("The gateway is not responding. Go back to the dashboard and open the chat again.");
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(answer.error);
  return answer.content;
}

form.addEventListener("submit", async (event) => {
  event.preventDefault();
  const question = { role: "user", content: input.value.trim() };
  if (!question.content || send.disabled) return;
  input.value = "";
  send.disabled = true;
  show("user", question.content);
  try {
    const content = await ask([...conversation, question]);
    conversation.push(question, { role: "assistant", content });
    show("assistant", content);
  } catch (error) {
    show("error", error.message);
  } finally {
    send.disabled = false;
  }
});

input.addEventListener("keydown", (event) => {
  if (event.key !== "Enter" || event.shiftKey || event.isComposing) return;
  event.preventDefault();
  form.requestSubmit();
});

input.focus();
