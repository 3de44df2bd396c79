program spectralnorm;
{ The spectral norm of the infinite matrix A, 100 by 100, ten power steps. }
var
  u, v, t: array[0..99] of real;
  k: int;
  vbv, vv: real;

function A(i, j: int): real;
begin
  Result := 1.0 / ((i + j) * (i + j + 1) div 2 + i + 1)
end;

procedure MultAv(var src: array[0..99] of real; var dst: array[0..99] of real);
var i, j: int; s: real;
begin
  for i := 0 to 99 do begin
    s := 0.0;
    for j := 0 to 99 do s := s + A(i, j) * src[j];
    dst[i] := s
  end
end;

procedure MultAtv(var src: array[0..99] of real; var dst: array[0..99] of real);
var i, j: int; s: real;
begin
  for i := 0 to 99 do begin
    s := 0.0;
    for j := 0 to 99 do s := s + A(j, i) * src[j];
    dst[i] := s
  end
end;

begin
  for k := 0 to 99 do u[k] := 1.0;
  for k := 1 to 10 do begin
    MultAv(u, t); MultAtv(t, v);
    MultAv(v, t); MultAtv(t, u)
  end;
  vbv := 0.0; vv := 0.0;
  for k := 0 to 99 do begin
    vbv := vbv + u[k] * v[k]; vv := vv + v[k] * v[k]
  end;
  writeln(Sqrt(vbv / vv))
end.
