program nbody;
{ Five planets for 20,000 steps of 0.01 days; the energy before and after. }
var
  x, y, z, vx, vy, vz, m: array[0..4] of real;
  e0, e1: real;
  s: int;

procedure Init;
var pi, days, solar, px, py, pz: real; i: int;
begin
  pi := 3.141592653589793; days := 365.24; solar := 4.0 * pi * pi;
  x[0] := 0.0; y[0] := 0.0; z[0] := 0.0; vx[0] := 0.0; vy[0] := 0.0; vz[0] := 0.0; m[0] := solar;
  x[1] := 4.84143144246472090e+00; y[1] := -1.16032004402742839e+00; z[1] := -1.03622044471123109e-01;
  vx[1] := 1.66007664274403694e-03 * days; vy[1] := 7.69901118419740425e-03 * days;
  vz[1] := -6.90460016972063023e-05 * days; m[1] := 9.54791938424326609e-04 * solar;
  x[2] := 8.34336671824457987e+00; y[2] := 4.12479856412430479e+00; z[2] := -4.03523417114321381e-01;
  vx[2] := -2.76742510726862411e-03 * days; vy[2] := 4.99852801234917238e-03 * days;
  vz[2] := 2.30417297573763929e-05 * days; m[2] := 2.85885980666130812e-04 * solar;
  x[3] := 1.28943695621391310e+01; y[3] := -1.51111514016986312e+01; z[3] := -2.23307578892655734e-01;
  vx[3] := 2.96460137564761618e-03 * days; vy[3] := 2.37847173959480950e-03 * days;
  vz[3] := -2.96589568540237556e-05 * days; m[3] := 4.36624404335156298e-05 * solar;
  x[4] := 1.53796971148509165e+01; y[4] := -2.59193146099879641e+01; z[4] := 1.79258772950371181e-01;
  vx[4] := 2.68067772490389322e-03 * days; vy[4] := 1.62824170038242295e-03 * days;
  vz[4] := -9.51592254519715870e-05 * days; m[4] := 5.15138902046611451e-05 * solar;
  px := 0.0; py := 0.0; pz := 0.0;
  for i := 0 to 4 do begin
    px := px + vx[i] * m[i]; py := py + vy[i] * m[i]; pz := pz + vz[i] * m[i]
  end;
  vx[0] := -px / solar; vy[0] := -py / solar; vz[0] := -pz / solar
end;

procedure Advance(dt: real);
var i, j: int; dx, dy, dz, d2, mag: real;
begin
  for i := 0 to 3 do
    for j := i + 1 to 4 do begin
      dx := x[i] - x[j]; dy := y[i] - y[j]; dz := z[i] - z[j];
      d2 := dx * dx + dy * dy + dz * dz;
      mag := dt / (d2 * Sqrt(d2));
      vx[i] := vx[i] - dx * m[j] * mag; vy[i] := vy[i] - dy * m[j] * mag; vz[i] := vz[i] - dz * m[j] * mag;
      vx[j] := vx[j] + dx * m[i] * mag; vy[j] := vy[j] + dy * m[i] * mag; vz[j] := vz[j] + dz * m[i] * mag
    end;
  for i := 0 to 4 do begin
    x[i] := x[i] + dt * vx[i]; y[i] := y[i] + dt * vy[i]; z[i] := z[i] + dt * vz[i]
  end
end;

function Energy: real;
var i, j: int; e, dx, dy, dz: real;
begin
  e := 0.0;
  for i := 0 to 4 do begin
    e := e + 0.5 * m[i] * (vx[i] * vx[i] + vy[i] * vy[i] + vz[i] * vz[i]);
    for j := i + 1 to 4 do begin
      dx := x[i] - x[j]; dy := y[i] - y[j]; dz := z[i] - z[j];
      e := e - m[i] * m[j] / Sqrt(dx * dx + dy * dy + dz * dz)
    end
  end;
  Result := e
end;

begin
  Init();
  e0 := Energy();
  for s := 1 to 20000 do Advance(0.01);
  e1 := Energy();
  writeln(e0 * 1000.0 + e1)
end.
