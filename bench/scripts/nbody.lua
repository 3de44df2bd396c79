-- Five planets for 20,000 steps of 0.01 days; the energy before and after.
local sqrt = math.sqrt
local x, y, z, vx, vy, vz, m = {}, {}, {}, {}, {}, {}, {}
local function init()
  local pi, days = 3.141592653589793, 365.24
  local solar = 4.0 * pi * pi
  x[0], y[0], z[0], vx[0], vy[0], vz[0], m[0] = 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, solar
  x[1], y[1], z[1] = 4.84143144246472090e+00, -1.16032004402742839e+00, -1.03622044471123109e-01
  vx[1], vy[1] = 1.66007664274403694e-03 * days, 7.69901118419740425e-03 * days
  vz[1], m[1] = -6.90460016972063023e-05 * days, 9.54791938424326609e-04 * solar
  x[2], y[2], z[2] = 8.34336671824457987e+00, 4.12479856412430479e+00, -4.03523417114321381e-01
  vx[2], vy[2] = -2.76742510726862411e-03 * days, 4.99852801234917238e-03 * days
  vz[2], m[2] = 2.30417297573763929e-05 * days, 2.85885980666130812e-04 * solar
  x[3], y[3], z[3] = 1.28943695621391310e+01, -1.51111514016986312e+01, -2.23307578892655734e-01
  vx[3], vy[3] = 2.96460137564761618e-03 * days, 2.37847173959480950e-03 * days
  vz[3], m[3] = -2.96589568540237556e-05 * days, 4.36624404335156298e-05 * solar
  x[4], y[4], z[4] = 1.53796971148509165e+01, -2.59193146099879641e+01, 1.79258772950371181e-01
  vx[4], vy[4] = 2.68067772490389322e-03 * days, 1.62824170038242295e-03 * days
  vz[4], m[4] = -9.51592254519715870e-05 * days, 5.15138902046611451e-05 * solar
  local px, py, pz = 0.0, 0.0, 0.0
  for i = 0, 4 do
    px = px + vx[i] * m[i]; py = py + vy[i] * m[i]; pz = pz + vz[i] * m[i]
  end
  vx[0] = -px / solar; vy[0] = -py / solar; vz[0] = -pz / solar
end
local function advance(dt)
  for i = 0, 3 do
    for j = i + 1, 4 do
      local dx, dy, dz = x[i] - x[j], y[i] - y[j], z[i] - z[j]
      local d2 = dx * dx + dy * dy + dz * dz
      local mag = dt / (d2 * sqrt(d2))
      vx[i] = vx[i] - dx * m[j] * mag; vy[i] = vy[i] - dy * m[j] * mag; vz[i] = vz[i] - dz * m[j] * mag
      vx[j] = vx[j] + dx * m[i] * mag; vy[j] = vy[j] + dy * m[i] * mag; vz[j] = vz[j] + dz * m[i] * mag
    end
  end
  for i = 0, 4 do
    x[i] = x[i] + dt * vx[i]; y[i] = y[i] + dt * vy[i]; z[i] = z[i] + dt * vz[i]
  end
end
local function energy()
  local e = 0.0
  for i = 0, 4 do
    e = e + 0.5 * m[i] * (vx[i] * vx[i] + vy[i] * vy[i] + vz[i] * vz[i])
    for j = i + 1, 4 do
      local dx, dy, dz = x[i] - x[j], y[i] - y[j], z[i] - z[j]
      e = e - m[i] * m[j] / sqrt(dx * dx + dy * dy + dz * dz)
    end
  end
  return e
end
init()
local e0 = energy()
for s = 1, 20000 do advance(0.01) end
local e1 = energy()
return e0 * 1000.0 + e1
