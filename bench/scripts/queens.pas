program queens;
{ All solutions of the nine-queens problem, by recursive placement through
  a forward-declared entry. }
var
  col, diag1, diag2: array[0..31] of bool;
  solutions, k: int;

procedure Place(row: int); forward;

procedure TryRow(row: int);
var c: int;
begin
  if row = 9 then solutions := solutions + 1
  else
    for c := 0 to 8 do
      if not col[c] and not diag1[row + c] and not diag2[row - c + 8] then begin
        col[c] := true; diag1[row + c] := true; diag2[row - c + 8] := true;
        Place(row + 1);
        col[c] := false; diag1[row + c] := false; diag2[row - c + 8] := false
      end
end;

procedure Place(row: int);
begin
  TryRow(row)
end;

begin
  for k := 0 to 31 do begin col[k] := false; diag1[k] := false; diag2[k] := false end;
  solutions := 0;
  Place(0);
  writeln(solutions)
end.
