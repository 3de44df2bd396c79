local function scale(a, s) a.x = a.x * s; a.y = a.y * s; a.z = a.z * s end
local function addTo(a, b, s) a.x = a.x + b.x * s; a.y = a.y + b.y * s; a.z = a.z + b.z * s end
local function dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z end
local p = {x = 1.0, y = 0.5, z = -0.25}
local v = {x = 0.0, y = 0.1, z = 0.2}
local e = 0.0
for k = 1, 100000 do
  local f = {x = p.x, y = p.y, z = p.z}; scale(f, -0.5)
  addTo(v, f, 0.01)
  addTo(p, v, 0.01)
  e = e + dot(p, p) * 0.001
end
local w = e * 1000.0
return math.tointeger(w >= 0 and math.floor(w) or math.ceil(w))
