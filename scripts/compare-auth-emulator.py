#!/usr/bin/env python3
# Compares pawbolt-server's account answers with the firebase-tools Auth emulator's: the same calls
# against both, then the key sets and value types of every answer and the error codes.
#   npm install firebase-tools (in a scratch folder); firebase.json there:
#     {"emulators": {"auth": {"port": 9199, "host": "127.0.0.1"}, "ui": {"enabled": false}}}
#   firebase emulators:start --only auth --project demo-pawbolt
#   pawbolt-server --port 9198 --data /tmp/pbcmp --legacy-login-errors
#   python3 scripts/compare-auth-emulator.py
import json, urllib.request, urllib.error
def call(base, path, body, form=False):
    data = (body if form else json.dumps(body)).encode()
    req = urllib.request.Request(base + path, data=data, method='POST',
        headers={'Content-Type': 'application/x-www-form-urlencoded' if form else 'application/json'})
    try:
        with urllib.request.urlopen(req) as r: return r.status, json.loads(r.read())
    except urllib.error.HTTPError as e: return e.code, json.loads(e.read())
def shape(v):
    if isinstance(v, dict): return {k: shape(x) for k, x in sorted(v.items())}
    if isinstance(v, list): return [shape(x) for x in v[:1]]
    return type(v).__name__
results = {}
for name, base in [('emulator', 'http://127.0.0.1:9199'), ('pawbolt', 'http://127.0.0.1:9198')]:
    r = {}
    it = '/identitytoolkit.googleapis.com/v1/accounts:'
    k = '?key=fake-api-key'
    s, anon = call(base, it + 'signUp' + k, {'returnSecureToken': True}); r['signUp anonymous'] = (s, anon)
    s, link = call(base, it + 'signUp' + k, {'idToken': anon['idToken'], 'email': 'abcdef1@pawbolt.example', 'password': 'AbcDef1', 'returnSecureToken': True}); r['signUp link idToken'] = (s, link)
    r['link keeps id'] = (0, link.get('localId') == anon.get('localId'))
    r['signUp email'] = call(base, it + 'signUp' + k, {'email': 'second@pawbolt.example', 'password': 'secret-2', 'returnSecureToken': True})
    r['signIn'] = call(base, it + 'signInWithPassword' + k, {'email': 'abcdef1@pawbolt.example', 'password': 'AbcDef1', 'returnSecureToken': True})
    r['lookup'] = call(base, it + 'lookup' + k, {'idToken': r['signIn'][1]['idToken']})
    r['refresh'] = call(base, '/securetoken.googleapis.com/v1/token' + k, 'grant_type=refresh_token&refresh_token=' + r['signIn'][1]['refreshToken'], form=True)
    r['err EMAIL_EXISTS'] = call(base, it + 'signUp' + k, {'email': 'second@pawbolt.example', 'password': 'secret-2'})
    r['err WEAK_PASSWORD'] = call(base, it + 'signUp' + k, {'email': 'third@pawbolt.example', 'password': '123'})
    r['err wrong password'] = call(base, it + 'signInWithPassword' + k, {'email': 'second@pawbolt.example', 'password': 'nope-nope'})
    r['err no account'] = call(base, it + 'signInWithPassword' + k, {'email': 'none@pawbolt.example', 'password': 'nope-nope'})
    r['err bad idToken'] = call(base, it + 'lookup' + k, {'idToken': 'a.b.c'})
    r['err bad refresh'] = call(base, '/securetoken.googleapis.com/v1/token' + k, 'grant_type=refresh_token&refresh_token=garbage', form=True)
    results[name] = r
for key in results['emulator']:
    e = results['emulator'][key]; p = results['pawbolt'][key]
    if key.startswith('err'):
        em = e[1]['error']['message']; pm = p[1]['error']['message']
        print(f"{key}: emulator {e[0]} {em!r} | pawbolt {p[0]} {pm!r}")
        continue
    if key == 'link keeps id':
        print(f"{key}: emulator {e[1]} | pawbolt {p[1]}"); continue
    es, ps = shape(e[1]), shape(p[1])
    print(f"{key}: status {e[0]}/{p[0]}")
    def flat(d, pre=''):
        out = {}
        for k, v in d.items():
            if isinstance(v, dict): out.update(flat(v, pre + k + '.'))
            elif isinstance(v, list) and v and isinstance(v[0], dict): out.update(flat(v[0], pre + k + '[].'))
            else: out[pre + k] = v
        return out
    fe, fp = flat(es), flat(ps)
    only_e = sorted(set(fe) - set(fp)); only_p = sorted(set(fp) - set(fe))
    diff_t = sorted(k for k in set(fe) & set(fp) if fe[k] != fp[k])
    print(f"   only emulator: {only_e}\n   only pawbolt: {only_p}\n   type differs: {[(k, fe[k], fp[k]) for k in diff_t]}")
    if key in ('signUp anonymous',): print('   emulator kind/email:', e[1].get('kind'), repr(e[1].get('email')), '| pawbolt:', p[1].get('kind'), repr(p[1].get('email')))
import base64
def claims(t):
    p = t.split('.')[1]; p += '=' * (-len(p) % 4); return json.loads(base64.urlsafe_b64decode(p))
for name in results:
    print(name, 'error object:', json.dumps(results[name]['err EMAIL_EXISTS'][1]))
    print(name, 'lookup user:', json.dumps(results[name]['lookup'][1]['users'][0]))
    print(name, 'claims keys:', sorted(claims(results[name]['signIn'][1]['idToken']).keys()), claims(results[name]['signIn'][1]['idToken']).get('firebase'))
    print(name, 'link kind:', results[name]['signUp link idToken'][1].get('kind'), 'refresh keys', sorted(results[name]['refresh'][1].keys()))
