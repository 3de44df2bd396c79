program vectors;
{ 3-D vectors as records passed to and returned from small routines:
  100,000 steps of a particle under a spring. }
type Vec = record x, y, z: real; end;
var
  p, v, f: Vec;
  k: int;
  e: real;

procedure Scale(var a: Vec; s: real);
begin
  a.x := a.x * s; a.y := a.y * s; a.z := a.z * s
end;

procedure AddTo(var a: Vec; b: Vec; s: real);
begin
  a.x := a.x + b.x * s; a.y := a.y + b.y * s; a.z := a.z + b.z * s
end;

function Dot(a, b: Vec): real;
begin
  Result := a.x * b.x + a.y * b.y + a.z * b.z
end;

begin
  p.x := 1.0; p.y := 0.5; p.z := -0.25;
  v.x := 0.0; v.y := 0.1; v.z := 0.2;
  e := 0.0;
  for k := 1 to 100000 do begin
    f := p; Scale(f, -0.5);
    AddTo(v, f, 0.01);
    AddTo(p, v, 0.01);
    e := e + Dot(p, p) * 0.001
  end;
  writeln(Trunc(e * 1000.0))
end.
