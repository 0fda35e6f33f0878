'use strict';
// The field log page: entries are kept on the phone (localStorage) until the
// office has stored them, and sent again whenever the connection returns.
// Each entry carries an id made here, so a resend never stores it twice.

const KEY = { csrf: 'tv.csrf', name: 'tv.name', queue: 'tv.queue', choices: 'tv.choices', stored: 'tv.stored' };
const RETRY_MS = 30000;
const $ = (id) => document.getElementById(id);

function load(key, fallback) {
  try { const v = JSON.parse(localStorage.getItem(key)); return v === null ? fallback : v; } catch (e) { return fallback; }
}
function save(key, value) { localStorage.setItem(key, JSON.stringify(value)); }

function newId() {
  if (self.crypto && crypto.randomUUID) return crypto.randomUUID();
  const b = crypto.getRandomValues(new Uint8Array(16));
  b[6] = (b[6] & 0x0f) | 0x40; b[8] = (b[8] & 0x3f) | 0x80;
  const h = Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

function today() {
  const d = new Date();
  d.setMinutes(d.getMinutes() - d.getTimezoneOffset());
  return d.toISOString().slice(0, 10);
}

function el(tag, text, cls) {
  const e = document.createElement(tag);
  if (text !== undefined) e.textContent = text;
  if (cls) e.className = cls;
  return e;
}

let choices = load(KEY.choices, null);
let materials = [];  // of the entry being made: {code, description, count}
let sending = false;
let retryTimer = null;

async function api(method, path, body) {
  const headers = { 'Accept': 'application/json' };
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  if (method !== 'GET') headers['X-CSRF-Token'] = load(KEY.csrf, '');
  const response = await fetch(path, { method, headers, credentials: 'same-origin',
                                       body: body === undefined ? undefined : JSON.stringify(body) });
  let data = {};
  try { data = await response.json(); } catch (e) { /* an empty answer */ }
  return { status: response.status, data };
}

function showNet() {
  const online = navigator.onLine;
  $('net').textContent = online ? 'online' : 'offline';
  $('net').className = online ? 'badge' : 'badge offline';
}

function showLogin(message) {
  $('work').hidden = true;
  $('login').hidden = false;
  $('loginMessage').textContent = message || '';
  $('loginName').value = load(KEY.name, '') || '';
}

function showWork() {
  $('login').hidden = true;
  $('work').hidden = false;
  $('who').textContent = load(KEY.name, '');
  fillProjects();
  showQueue();
  showStored();
}

// ---- choices ----------------------------------------------------------------

function currentProject() {
  if (!choices) return null;
  const id = Number($('project').value);
  return choices.projects.find((p) => p.id === id) || null;
}

function fillProjects() {
  const select = $('project');
  const chosen = select.value;
  select.replaceChildren(el('option', '— choose a project —'));
  select.firstChild.value = '';
  for (const p of (choices ? choices.projects : [])) {
    const o = el('option', p.code ? `${p.name} (${p.code})` : p.name);
    o.value = String(p.id);
    select.appendChild(o);
  }
  select.value = chosen;
  fillProjectLists();
}

function fillProjectLists() {
  const project = currentProject();
  const tasks = $('taskList');
  tasks.replaceChildren();
  const names = new Set();
  for (const t of (project ? project.tasks : [])) if (!t.completed) names.add(t.name);
  for (const t of (choices ? choices.standardTasks : [])) names.add(t);
  for (const n of names) { const o = el('option'); o.value = n; tasks.appendChild(o); }

  const items = $('matItem');
  items.replaceChildren();
  const addGroup = (label, list) => {
    if (!list.length) return;
    const g = document.createElement('optgroup');
    g.label = label;
    for (const m of list) {
      const o = el('option', m.code ? `${m.description} (${m.code})` : m.description);
      o.value = m.code;
      g.appendChild(o);
    }
    items.appendChild(g);
  };
  addGroup('Assigned to the project', project ? project.materials : []);
  addGroup('Material list', choices ? choices.materials : []);
}

async function refreshChoices() {
  const { status, data } = await api('GET', '/api/choices');
  if (status === 401) { showLogin('Log in again to continue.'); return false; }
  if (status === 200) { choices = data; save(KEY.choices, data); fillProjects(); }
  return true;
}

// ---- the entry being made -----------------------------------------------------

function showMaterials() {
  const list = $('matList');
  list.replaceChildren();
  materials.forEach((m, i) => {
    const li = el('li');
    li.appendChild(el('span', `${m.count} × ${m.description}`));
    const remove = el('button', 'Remove', 'small');
    remove.type = 'button';
    remove.addEventListener('click', () => { materials.splice(i, 1); showMaterials(); });
    li.appendChild(remove);
    list.appendChild(li);
  });
}

function addMaterial() {
  const item = $('matItem');
  if (!item.value) return;
  const count = $('matCount').value.trim();
  if (!count) return;
  const option = item.options[item.selectedIndex];
  materials.push({ code: item.value, description: option.textContent, count });
  $('matCount').value = '1';
  showMaterials();
}

function hoursValue(text) {
  const t = text.trim().replace(',', '.');
  return /^-?\d+(\.\d+)?$/.test(t) ? Number(t) : text;
}

function clearForm() {
  $('task').value = '';
  $('hours').value = '';
  $('note').value = '';
  $('completed').checked = false;
  $('date').value = today();
  materials = [];
  showMaterials();
}

function makeEntry(id) {
  const project = currentProject();
  return {
    id: id || newId(),
    project: project ? project.id : 0,
    projectName: project ? project.name : '',
    task: $('task').value,
    date: $('date').value,
    hours: hoursValue($('hours').value),
    note: $('note').value,
    completed: $('completed').checked,
    materials: materials.map((m) => ({ code: m.code, count: hoursValue(m.count), description: m.description })),
  };
}

// A refused entry is taken back into the form to be corrected; it keeps its id.
let correcting = null;

function correct(item) {
  const e = item.entry;
  correcting = e.id;
  $('project').value = String(e.project);
  fillProjectLists();
  $('task').value = e.task;
  $('date').value = e.date;
  $('hours').value = String(e.hours);
  $('note').value = e.note;
  $('completed').checked = e.completed;
  materials = e.materials.map((m) => ({ code: m.code, description: m.description || m.code, count: String(m.count) }));
  showMaterials();
  $('formMessage').textContent = item.message || '';
  $('formMessage').className = 'message';
  save(KEY.queue, load(KEY.queue, []).filter((q) => q.entry.id !== e.id));
  showQueue();
  window.scrollTo(0, 0);
}

// ---- the queue ------------------------------------------------------------------

function showQueue() {
  const queue = load(KEY.queue, []);
  const list = $('waiting');
  list.replaceChildren();
  $('waitingCount').textContent = queue.length ? `(${queue.length})` : '';
  for (const item of queue) {
    const e = item.entry;
    const li = el('li', undefined, item.refused ? 'refused' : 'waiting');
    li.appendChild(el('div', `${e.date} · ${e.projectName} · ${e.task || '(no task)'} · ${e.hours} h`));
    if (e.materials.length) li.appendChild(el('small', e.materials.map((m) => `${m.count} × ${m.description || m.code}`).join(', ')));
    if (item.refused) {
      li.appendChild(el('div', item.message, 'why'));
      const fix = el('button', 'Correct', 'small');
      fix.type = 'button';
      fix.addEventListener('click', () => correct(item));
      li.appendChild(fix);
    } else {
      li.appendChild(el('small', ' waiting to be sent'));
    }
    list.appendChild(li);
  }
}

function showStored() {
  const list = $('stored');
  list.replaceChildren();
  for (const e of load(KEY.stored, [])) {
    const li = el('li');
    li.appendChild(el('div', `${e.date} · ${e.projectName} · ${e.task || '(no task)'} · ${e.hours} h${e.completed ? ' · project completed' : ''}`));
    if (e.materials.length) li.appendChild(el('small', e.materials.map((m) => `${m.count} × ${m.description}`).join(', ')));
    li.appendChild(el('small', e.origin === 'field' ? ' from the field' : ' from the office'));
    list.appendChild(li);
  }
}

async function refreshStored() {
  const { status, data } = await api('GET', '/api/entries');
  if (status === 200) { save(KEY.stored, data.entries); showStored(); }
  return status;
}

function scheduleRetry() {
  if (retryTimer) return;
  retryTimer = setTimeout(() => { retryTimer = null; flush(); }, RETRY_MS);
}

// Sends the waiting entries in order.  A refused entry stays on the phone with
// the office's message; a lost connection leaves the rest for later.
async function flush() {
  if (sending) return;
  sending = true;
  try {
    for (;;) {
      const queue = load(KEY.queue, []);
      const item = queue.find((q) => !q.refused);
      if (!item) break;
      const { materials: used, projectName, ...body } = item.entry;
      body.materials = used.map((m) => ({ code: m.code, count: m.count }));
      let answer;
      try {
        answer = await api('POST', '/api/entries', body);
      } catch (e) {
        scheduleRetry();
        break;
      }
      const now = load(KEY.queue, []);
      if (answer.status === 201 || answer.status === 200) {
        save(KEY.queue, now.filter((q) => q.entry.id !== item.entry.id));
      } else if (answer.status === 422 || answer.status === 400 || answer.status === 409) {
        const q = now.find((x) => x.entry.id === item.entry.id);
        if (q) { q.refused = true; q.message = answer.data.message || 'The office refused this entry.'; }
        save(KEY.queue, now);
      } else if (answer.status === 401 || answer.status === 403) {
        showLogin('Log in again to send the entries waiting on this phone.');
        break;
      } else {
        scheduleRetry();
        break;
      }
      showQueue();
    }
  } finally {
    sending = false;
    showQueue();
  }
  if (navigator.onLine) { try { await refreshStored(); } catch (e) { /* offline */ } }
}

// ---- events ---------------------------------------------------------------------

async function onLogin(event) {
  event.preventDefault();
  $('loginMessage').textContent = '';
  try {
    const { status, data } = await api('POST', '/api/login', { name: $('loginName').value, code: $('loginCode').value });
    if (status !== 200) { $('loginMessage').textContent = data.message || 'The login failed.'; return; }
    save(KEY.csrf, data.csrf);
    save(KEY.name, data.name);
    $('loginCode').value = '';
    showWork();
    await refreshChoices();
    await flush();
  } catch (e) {
    $('loginMessage').textContent = 'No connection to the office. Try again when you have signal.';
  }
}

function onSave(event) {
  event.preventDefault();
  const entry = makeEntry(correcting);
  const message = $('formMessage');
  if (!entry.project) { message.textContent = 'Choose a project.'; message.className = 'message'; return; }
  if (String(entry.hours).trim() === '') { message.textContent = 'Enter the hours.'; message.className = 'message'; return; }
  correcting = null;
  const queue = load(KEY.queue, []).filter((q) => q.entry.id !== entry.id);
  queue.push({ entry });
  save(KEY.queue, queue);
  message.textContent = 'Entry kept on the phone; it is sent to the office as soon as there is a connection.';
  message.className = 'message ok';
  clearForm();
  showQueue();
  flush();
}

async function onLogout() {
  try { await api('POST', '/api/logout', {}); } catch (e) { /* offline: the cookie ends with the browser */ }
  localStorage.removeItem(KEY.csrf);
  showLogin('');
}

function start() {
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('/sw.js').catch(() => {});
  $('loginForm').addEventListener('submit', onLogin);
  $('entryForm').addEventListener('submit', onSave);
  $('project').addEventListener('change', fillProjectLists);
  $('matAdd').addEventListener('click', addMaterial);
  $('logout').addEventListener('click', onLogout);
  window.addEventListener('online', () => { showNet(); flush(); });
  window.addEventListener('offline', showNet);
  showNet();
  clearForm();
  if (!load(KEY.csrf, '')) { showLogin(''); return; }
  showWork();
  refreshChoices().then((ok) => { if (ok) flush(); }).catch(() => scheduleRetry());
}

document.addEventListener('DOMContentLoaded', start);
